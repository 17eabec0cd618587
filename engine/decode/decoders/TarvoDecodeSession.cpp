#include "TarvoDecodeSession.h"

#include "DecodeContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Status codes of session creation, as the platform numbers them.
constexpr int kCouldNotFindDecoder = -12906;
constexpr int kUnsupportedDataFormat = -12910;
constexpr int kAllocationFailed = -12904;

constexpr int kMaximumThreads = 10;

std::atomic<bool> g_hardwareAllowed{true};

// A render node the process may open; VAAPI is not worth trying without one.
bool renderNodeUsable()
{
    DIR *folder = opendir("/dev/dri");
    if (!folder)
        return false;
    bool usable = false;
    while (dirent *entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, "renderD", 7) != 0)
            continue;
        const std::string path = std::string("/dev/dri/") + entry->d_name;
        const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            close(descriptor);
            usable = true;
            break;
        }
    }
    closedir(folder);
    return usable;
}

AVPixelFormat chooseFormat(AVCodecContext *, const AVPixelFormat *formats)
{
    for (const AVPixelFormat *format = formats; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_VAAPI)
            return *format;
    // Without a VAAPI surface format the decoder falls back to its own first software format.
    for (const AVPixelFormat *format = formats; *format != AV_PIX_FMT_NONE; ++format)
        if (!(av_pix_fmt_desc_get(*format)->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *format;
    return formats[0];
}

} // namespace

void TarvoDecodeSession::setHardwareAllowed(bool allowed)
{
    g_hardwareAllowed = allowed;
}

TarvoDecodeSession::TarvoDecodeSession(OutputCallback callback, IdleCallback idleCallback)
    : callback_(std::move(callback)), idleCallback_(std::move(idleCallback))
{
}

int TarvoDecodeSession::create(const TarvoVideoFormatDescription &description, OutputCallback callback,
                               IdleCallback idleCallback, std::unique_ptr<TarvoDecodeSession> *session)
{
    session->reset();
    std::unique_ptr<TarvoDecodeSession> made(new TarvoDecodeSession(std::move(callback), std::move(idleCallback)));
    if (int status = made->open(description); status != 0)
        return status;
    *session = std::move(made);
    return 0;
}

bool TarvoDecodeSession::openHardware()
{
    if (!g_hardwareAllowed || !renderNodeUsable())
        return false;
    if (av_hwdevice_ctx_create(&hardwareDevice_, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) {
        hardwareDevice_ = nullptr;
        return false;
    }
    codecContext_->hw_device_ctx = av_buffer_ref(hardwareDevice_);
    codecContext_->get_format = chooseFormat;
    return true;
}

int TarvoDecodeSession::open(const TarvoVideoFormatDescription &description)
{
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(description.codecId));
    if (!codec)
        return kCouldNotFindDecoder;
    codecContext_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    if (!codecContext_ || !frame_)
        return kAllocationFailed;
    codecContext_->width = description.width;
    codecContext_->height = description.height;
    codecContext_->color_primaries = AVColorPrimaries(description.colorPrimaries);
    codecContext_->color_trc = AVColorTransferCharacteristic(description.transferFunction);
    codecContext_->colorspace = AVColorSpace(description.yCbCrMatrix);
    codecContext_->color_range = AVColorRange(description.colorRange);
    if (!description.configuration.empty()) {
        const size_t size = description.configuration.size();
        codecContext_->extradata = static_cast<uint8_t *>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codecContext_->extradata)
            return kAllocationFailed;
        std::memcpy(codecContext_->extradata, description.configuration.data(), size);
        codecContext_->extradata_size = int(size);
    }
    // Pictures must leave the codec as soon as they are decoded: frame threads would hold some
    // back until later packets arrive, and the caller waits for pictures before sending more.
    codecContext_->thread_type = FF_THREAD_SLICE;
    codecContext_->thread_count = std::min(av_cpu_count(), kMaximumThreads);
    openHardware();
    if (avcodec_open2(codecContext_, codec, nullptr) < 0)
        return kUnsupportedDataFormat;
    worker_ = std::thread([this] { run(); });
    return 0;
}

TarvoDecodeSession::~TarvoDecodeSession()
{
    invalidate();
    avcodec_free_context(&codecContext_);
    av_buffer_unref(&hardwareDevice_);
    av_frame_free(&frame_);
}

int TarvoDecodeSession::decodeFrame(const uint8_t *data, size_t size, int64_t pts, int64_t dts, bool keyFrame,
                                    DecodeContext *context)
{
    AVPacket *packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(size)) < 0) {
        av_packet_free(&packet);
        return kAllocationFailed;
    }
    std::memcpy(packet->data, data, size);
    packet->pts = pts;
    packet->dts = dts;
    if (keyFrame)
        packet->flags |= AV_PKT_FLAG_KEY;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || !worker_.joinable()) {
        av_packet_free(&packet);
        return kUnsupportedDataFormat;
    }
    jobs_.push_back(Job{packet, context});
    wake_.notify_one();
    return 0;
}

void TarvoDecodeSession::waitForAsynchronousFrames()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable() || stopping_)
        return;
    jobs_.push_back(Job{});
    wake_.notify_one();
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void TarvoDecodeSession::invalidate()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable())
            return;
        // The worker finishes what was submitted, so every context comes back to its owner.
        jobs_.push_back(Job{});
        stopping_ = true;
        wake_.notify_one();
    }
    worker_.join();
}

void TarvoDecodeSession::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            break;
        Job job = jobs_.front();
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        decodeJob(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
            if (idleCallback_) {
                // Outside the session's lock: the owner takes its own lock in the callback.
                lock.unlock();
                idleCallback_();
                lock.lock();
            }
        }
    }
}

bool TarvoDecodeSession::idle()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.empty() && !busy_;
}

void TarvoDecodeSession::decodeJob(Job &job)
{
    if (!job.packet) {
        drainCodec();
        return;
    }
    int result = avcodec_send_packet(codecContext_, job.packet);
    if (result == AVERROR(EAGAIN)) {
        receivePictures();
        result = avcodec_send_packet(codecContext_, job.packet);
    }
    av_packet_free(&job.packet);
    if (result < 0) {
        deliverWithoutPicture(job.context, kBadData);
        return;
    }
    waiting_.push_back(job.context);
    receivePictures();
}

void TarvoDecodeSession::receivePictures()
{
    while (avcodec_receive_frame(codecContext_, frame_) == 0) {
        deliver(frame_);
        av_frame_unref(frame_);
    }
}

void TarvoDecodeSession::drainCodec()
{
    avcodec_send_packet(codecContext_, nullptr);
    receivePictures();
    // Packets that gave no picture are answered all the same, as dropped frames.
    std::vector<DecodeContext *> dropped;
    dropped.swap(waiting_);
    for (DecodeContext *context : dropped)
        deliverWithoutPicture(context, 0);
    // Ready for the next key frame.
    avcodec_flush_buffers(codecContext_);
}

DecodeContext *TarvoDecodeSession::takeContextFor(int64_t pts)
{
    if (waiting_.empty())
        return nullptr;
    auto found = std::find_if(waiting_.begin(), waiting_.end(),
                              [pts](const DecodeContext *context) { return context->pts == pts; });
    if (found == waiting_.end())
        found = waiting_.begin();
    DecodeContext *context = *found;
    waiting_.erase(found);
    return context;
}

void TarvoDecodeSession::deliver(AVFrame *frame)
{
    DecodeContext *context = takeContextFor(frame->pts);
    if (!context)
        return;
    TarvoDecodedPicture picture(av_frame_alloc(), [](AVFrame *made) { av_frame_free(&made); });
    if (!picture) {
        deliverWithoutPicture(context, kMalfunction);
        return;
    }
    if (frame->format == AV_PIX_FMT_VAAPI) {
        if (av_hwframe_transfer_data(picture.get(), frame, 0) < 0) {
            deliverWithoutPicture(context, kMalfunction);
            return;
        }
        av_frame_copy_props(picture.get(), frame);
    } else {
        // The decoder's own buffers, passed on by reference.
        av_frame_move_ref(picture.get(), frame);
    }
    callback_(0, context, std::move(picture));
}

void TarvoDecodeSession::deliverWithoutPicture(DecodeContext *context, int status)
{
    callback_(status, context, nullptr);
}
