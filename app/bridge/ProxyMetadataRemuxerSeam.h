#pragma once

#include <string>

// Stands in for the engine's ProxyMetadataRemuxer, which the engine does not export yet: the
// same operations, so that the proxy code is written against them now. Until the engine's class
// exists every remux fails at once with -78 (not implemented) and writes nothing; the proxy
// code then keeps the proxy it already has. Virtual so that a remuxer can be substituted.
class ProxyMetadataRemuxerSeam
{
public:
    virtual ~ProxyMetadataRemuxerSeam();

    // The mode is passed on to the remux as its "write without metadata tracks too" switch.
    virtual void setRemuxerMode(int mode);
    // Picture and sound come from video, the metadata tracks from metadata; output is written.
    virtual void setRemuxerPath(std::string video, std::string metadata, std::string output);
    // Runs the whole remux on the calling thread: progress receives the fraction done, and
    // completion, last, the result code (0 on success, negative on failure).
    virtual void startWithProgressAndCompletion(void (*progress)(double), void (*completion)(int));
    // Asks a running remux, from any thread, to stop.
    virtual void cancel();

    // The result code of a remux that cannot run in this build.
    static constexpr int kNotImplemented = -78;
};
