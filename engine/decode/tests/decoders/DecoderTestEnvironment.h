// Shared set-up of the decoder tests: the engine's GL services and a capture of the decode
// layer's log lines.
#ifndef ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_ENVIRONMENT_H
#define ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_ENVIRONMENT_H

#include <string>
#include <vector>

void clearDecoderLog();
// Log lines containing the fragment since the last clear.
int countDecoderLog(const std::string &fragment);

// The engine's shared GL context, current on this thread for the scope.
class GLCurrent
{
public:
    GLCurrent();
    ~GLCurrent();
    bool ok() const { return current_; }

private:
    bool current_ = false;
};

#endif
