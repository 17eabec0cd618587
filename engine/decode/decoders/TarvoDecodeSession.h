/*
 * TarvoDecodeSession.h -- the asynchronous decompression session behind the hardware decoder.
 *
 * A libavcodec decoder opened from a format description; through VAAPI when a render node of
 * /dev/dri can be opened, with software threads otherwise (both give the same pictures). Packets
 * are queued by decodeFrame and decoded on the session's own worker thread, which hands each
 * picture to the output callback as the decoder made it: its planes in memory, without any
 * conversion (a VAAPI surface is copied down into memory in its own layout, NV12 or P010).
 * Scaling and colour conversion happen on the GPU when the picture becomes a texture. Every
 * submitted packet comes back through exactly one callback, with its context: with a picture, or
 * with a null picture when the packet was damaged (status kBadData) or gave no picture (status 0).
 *
 * Unlike a platform decoder, libavcodec keeps pictures back for its own reordering until later
 * packets arrive; idle() and the idle callback tell the owner when waiting cannot bring more
 * pictures, because every submitted packet has been decoded and what has not come out is held
 * for more input.
 */
#ifndef TARVO_DECODE_SESSION_H
#define TARVO_DECODE_SESSION_H

#include "TarvoVideoFormatDescription.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVBufferRef;
struct DecodeContext;

// A decoded picture in memory, shared by the frames that hold it.
using TarvoDecodedPicture = std::shared_ptr<AVFrame>;

class TarvoDecodeSession
{
public:
    // Damaged data and a missing reference picture still give a callback (without a picture).
    static constexpr int kBadData = -12909;
    static constexpr int kReferenceMissing = -17694;
    static constexpr int kMalfunction = -12911;

    using OutputCallback = std::function<void(int status, DecodeContext *context, TarvoDecodedPicture picture)>;
    // Called on the worker thread each time it has nothing left to do.
    using IdleCallback = std::function<void()>;

    // 0 and a running session, or a negative status (no decoder, the codec does not open).
    static int create(const TarvoVideoFormatDescription &description, OutputCallback callback,
                      IdleCallback idleCallback, std::unique_ptr<TarvoDecodeSession> *session);
    ~TarvoDecodeSession();
    TarvoDecodeSession(const TarvoDecodeSession &) = delete;
    TarvoDecodeSession &operator=(const TarvoDecodeSession &) = delete;

    // Queues one packet (copied) for the worker; the context comes back through the callback and
    // belongs to it from then on. A negative status when the session no longer decodes.
    int decodeFrame(const uint8_t *data, size_t size, int64_t pts, int64_t dts, bool keyFrame,
                    DecodeContext *context);
    // Returns once every packet submitted so far has had its callback: the decoder is drained
    // and then ready for a new key frame.
    void waitForAsynchronousFrames();
    // Every packet submitted so far has been decoded (its picture may be held for more input).
    bool idle();
    // Stops the worker after the callbacks of the submitted packets; no further decoding.
    void invalidate();
    // Whether VAAPI decodes (false: software threads).
    bool usesHardware() const { return hardwareDevice_ != nullptr; }
    // When false, VAAPI is never tried (it is tried by default when a render node is usable).
    static void setHardwareAllowed(bool allowed);

private:
    struct Job
    {
        AVPacket *packet = nullptr; // null: drain
        DecodeContext *context = nullptr;
    };

    TarvoDecodeSession(OutputCallback callback, IdleCallback idleCallback);
    int open(const TarvoVideoFormatDescription &description);
    bool openHardware();
    void run();
    void decodeJob(Job &job);
    void receivePictures();
    void drainCodec();
    void deliver(AVFrame *frame);
    void deliverWithoutPicture(DecodeContext *context, int status);
    DecodeContext *takeContextFor(int64_t pts);

    OutputCallback callback_;
    IdleCallback idleCallback_;
    AVCodecContext *codecContext_ = nullptr;
    AVBufferRef *hardwareDevice_ = nullptr;
    AVFrame *frame_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    // Contexts of packets sent to the codec whose picture has not come out, in decode order;
    // only the worker touches it.
    std::vector<DecodeContext *> waiting_;
    std::thread worker_;
};

#endif
