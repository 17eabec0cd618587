#include "reader/TarvoStreamReader.h"

#include "AVFRuntimeConfig.h"
#include "TarvoErrors.h"
#include "base/tarvo_log.h"
#include "decoders/ITarvoAudioFrame.h"
#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoDecoderFactory.h"
#include "decoders/TarvoDecoderParam.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoFrameTime.h"
#include "demux/StreamReorderSize.h"
#include "demux/TarvoAVPacketWrapper.h"
#include "demux/TarvoFFDemuxer.h"
#include "demux/TarvoMediaInfoCache.h"
#include "input/IOContext.h"
#include "reader/TarvoAudioSilence.h"
#include "reader/TarvoReaderConfig.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdlib>
#include <vector>

#define READER_LOGD(format, ...) TARVO_LOGD(TARVO_LOG_MODULE_DEMUX, format, ##__VA_ARGS__)
#define READER_LOGW(format, ...) TARVO_LOGW(TARVO_LOG_MODULE_DEMUX, format, ##__VA_ARGS__)
#define READER_LOGE(format, ...) TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, format, ##__VA_ARGS__)

namespace {

// Where end markers sort among packets: after any real pts.
constexpr int64_t kEndMarkerPts = 2147483647LL * 200;
// Decoders may round a pts on its way through; within this many microseconds it is the packet's.
constexpr int64_t kPtsMatchMicroseconds = 10;
constexpr TarvoRational kMicroseconds{1, 1000000};

constexpr int32_t kAudioMask = kTarvoDecoderAudio;
constexpr int32_t kHardwareVideoMask = kTarvoDecoderVideo | kTarvoDecoderHardware;
constexpr int32_t kSoftwareVideoMask = kTarvoDecoderVideo | kTarvoDecoderSoftware;
// 3840 x 2880: larger square pictures break some hardware decoders.
constexpr int64_t kLargest4K1x1Pixels = 11059200;

// Audio joins or overlaps below this many samples are rounding, not holes.
constexpr int64_t kAudioJoinSamples = 99;
// Audio targets less than this far ahead are reached by decoding forward.
constexpr TarvoRational kAudioDecodeForward{1, 5};
// Video targets further ahead than this in another group of pictures are sought.
constexpr TarvoRational kVideoJumpAhead{1, 2};

constexpr int kSeekFlags = AVSEEK_FLAG_BACKWARD;

bool isEndMarker(const TarvoAVPacketWrapper& entry)
{
    return entry.isEndOfStream() || entry.get() == nullptr;
}

std::unique_ptr<TarvoAVPacketWrapper> endMarker()
{
    return std::make_unique<TarvoAVPacketWrapper>(nullptr, true);
}

std::unique_ptr<TarvoAVPacketWrapper> referenceOf(AVPacket* packet)
{
    return std::make_unique<TarvoAVPacketWrapper>(packet, false);
}

ITarvoAudioFrame* audioFrameOf(const std::shared_ptr<TarvoFrameBase>& frame)
{
    return dynamic_cast<ITarvoAudioFrame*>(frame.get());
}

} // namespace

TarvoStreamReader::TarvoStreamReader()
    // RGB output, full range, BT.709 primaries and transfer, 8 bits.
    : outputColor_{0, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709, 8}
{
}

TarvoStreamReader::~TarvoStreamReader()
{
    uninitDecoder();
    closeDemuxer();
}

int32_t TarvoStreamReader::setError(int32_t code)
{
    errorCode_ = code;
    return code;
}

// ---------------------------------------------------------------------------------------------
// Opening and track selection

int32_t TarvoStreamReader::openDemuxer(const std::string& url)
{
    if (decoder_)
        return setError(TARVO_EBUSY);
    closeDemuxer();
    std::shared_ptr<tarvo::IOContext> io = tarvo::IOContext::CreateIOContext(url);
    if (!io)
        return setError(TARVO_EINVAL);
    io_ = io;
    return openDemuxer(io->GetFileID(), io);
}

int32_t TarvoStreamReader::openDemuxer(const std::string& fileId, const std::shared_ptr<tarvo::IOContext>& io)
{
    if (decoder_)
        return setError(TARVO_EBUSY);
    if (!io)
        return setError(TARVO_EINVAL);
    if (demuxer_)
        closeDemuxer();
    io_ = io;
    io->SetFileID(fileId);
    demuxer_ = std::make_shared<TarvoFFDemuxer>(fileId, io);
    const int opened = demuxer_->open();
    if (opened < 0) {
        closeDemuxer();
        return setError(opened);
    }
    scratchPacket_ = av_packet_alloc();
    if (scratchPacket_ == nullptr) {
        closeDemuxer();
        return setError(TARVO_ENOMEM);
    }
    fileInfo_ = demuxer_->getFileInfo();
    // The demuxer reads through the context it was given; the reader keeps one of its own.
    io_ = io->Fork();
    nextPts_ = 0;
    currentPts_ = kNoPts;
    return opened;
}

void TarvoStreamReader::closeDemuxer()
{
    if (demuxer_) {
        demuxer_->close();
        demuxer_.reset();
    }
    if (io_) {
        io_->Close();
        io_.reset();
    }
    clearPacketLists();
    av_packet_free(&scratchPacket_);
    fileInfo_.reset();
    errorCode_ = 0;
}

std::shared_ptr<MltMediaFileInfo> TarvoStreamReader::getFileInfo()
{
    if (!fileInfo_ && demuxer_)
        fileInfo_ = demuxer_->getFileInfo();
    return fileInfo_;
}

std::shared_ptr<MltStreamFormat> TarvoStreamReader::getStreamFormat(int32_t* isAudio)
{
    if (!io_)
        return {};
    const std::shared_ptr<MltMediaFileInfo> info = TarvoMediaInfoCache::getInstance().get(io_->GetFileID());
    if (!info)
        return {};
    for (const auto& format : info->audioFormats) {
        if (format && format->streamIndex == selectedTrack_) {
            if (isAudio != nullptr)
                *isAudio = 1;
            return format;
        }
    }
    for (const auto& format : info->videoFormats) {
        if (format && format->streamIndex == selectedTrack_) {
            if (isAudio != nullptr)
                *isAudio = 0;
            return format;
        }
    }
    return {};
}

int32_t TarvoStreamReader::getDefaultVideoTrackId()
{
    return demuxer_ ? demuxer_->getDefaultVideoTrackId() : setError(TARVO_EINVAL);
}

int32_t TarvoStreamReader::getDefaultAudioTrackId()
{
    return demuxer_ ? demuxer_->getDefaultAudioTrackId() : setError(TARVO_EINVAL);
}

int32_t TarvoStreamReader::selectTrack(int32_t track)
{
    if (!demuxer_)
        return setError(TARVO_EINVAL);
    selectedTrack_ = track;
    return demuxer_->selectTrack(track);
}

int32_t TarvoStreamReader::getSelectedTrack()
{
    return selectedTrack_;
}

int32_t TarvoStreamReader::selectDefaultVideoTrack()
{
    const std::shared_ptr<MltMediaFileInfo> info = getFileInfo();
    return info ? selectTrack(info->defaultVideoTrackId) : setError(TARVO_EINVAL);
}

int32_t TarvoStreamReader::selectDefaultAudioTrack()
{
    const std::shared_ptr<MltMediaFileInfo> info = getFileInfo();
    return info ? selectTrack(info->defaultAudioTrackId) : setError(TARVO_EINVAL);
}

int32_t TarvoStreamReader::getSampleIndexFromPts(int64_t pts, TarvoRational timeBase, bool nearest)
{
    return demuxer_ ? demuxer_->getSampleIndexFromPts(pts, timeBase, nearest) : -1;
}

int32_t TarvoStreamReader::getSampleIndexByTimestamp(TarvoRational time)
{
    return demuxer_ ? demuxer_->getSampleIndexByTimestamp(time) : -1;
}

void TarvoStreamReader::setOutputColorspace(ColorSpaceSetting setting)
{
    outputColor_ = setting;
}

std::shared_ptr<ITarvoDemuxer> TarvoStreamReader::getDemuxer()
{
    return demuxer_;
}

std::shared_ptr<ITarvoDecoder> TarvoStreamReader::getDecoder()
{
    return decoder_;
}

bool TarvoStreamReader::isDemuxerOpened()
{
    return demuxer_ != nullptr;
}

bool TarvoStreamReader::isDecoderStarted()
{
    return decoder_ != nullptr;
}

bool TarvoStreamReader::isEOF()
{
    return endOfFile_;
}

int32_t TarvoStreamReader::getErrorCode()
{
    if (errorCode_ < 0)
        return errorCode_;
    return endOfFile_ ? AVERROR_EOF : errorCode_;
}

// ---------------------------------------------------------------------------------------------
// Decoder life

int32_t TarvoStreamReader::initDecoder()
{
    int32_t ret = createNewDecoder();
    if (ret < 0)
        return ret;
    ret = decoder_->start();
    if (ret < 0)
        return setError(ret);
    forwardFrame_ = decoder_->allocDecoderFrame();
    if (!forwardFrame_)
        return setError(TARVO_ENOMEM);
    // Packets handed to an earlier decoder are gone with it; packets read ahead are still due.
    sentPackets_.clear();
    drained_ = false;
    endOfFile_ = false;
    currentPts_ = kNoPts;
    nextPts_ = kNoPts;
    return ret;
}

int32_t TarvoStreamReader::initDecoder(TarvoRational position)
{
    const int32_t ret = initDecoder();
    if (ret < 0 || !demuxer_)
        return ret;
    // A decoder that could not be positioned would hand out frames from the wrong place.
    const int32_t sought = _seekFrame(position);
    return sought < 0 ? sought : ret;
}

void TarvoStreamReader::uninitDecoder()
{
    if (decoder_) {
        decoder_->stop();
        decoder_->destroy();
        decoder_.reset();
    }
    forwardFrame_.reset();
    errorCode_ = 0;
}

int32_t TarvoStreamReader::createNewDecoder()
{
    if (!demuxer_ || selectedTrack_ < 0 || !getFileInfo())
        return setError(TARVO_EINVAL);
    if (selectStreamFormat() < 0)
        return setError(TARVO_EINVAL);

    decoder_ = audio_ ? TarvoDecoderFactory::Create("", kAudioMask) : createVideoDecoder();
    if (!decoder_) {
        READER_LOGE("[Fatal] decoder not found!");
        return setError(TARVO_ENOSYS);
    }

    TarvoDemuxerParam demuxerParam;
    demuxerParam.annexBOutput = (decoder_->getFeatFlag() & kTarvoDecoderAnnexB) != 0;
    demuxer_->setParam(&demuxerParam);

    TarvoDecoderParam param;
    fillDecoderParam(param);
    updateReorderSize(param.codecParameters);

    decoder_->setOutputColorspace(outputColor_);
    const int32_t configured = decoder_->configure(&param);
    if (hardwareRefused(configured)) {
        READER_LOGE("hardware video decoder cannot be configured: %d, try software", configured);
        forceSoftware_ = 1;
        uninitDecoder();
        return createNewDecoder();
    }
    if (forceSoftware_ != 0)
        TarvoReaderConfig::rememberSoftware(readerConfig_);
    if (configured < 0)
        setError(configured);
    return configured;
}

int32_t TarvoStreamReader::selectStreamFormat()
{
    for (const auto& format : fileInfo_->audioFormats) {
        if (format && format->streamIndex == selectedTrack_) {
            audio_ = true;
            audioStream_ = format;
            videoStream_.reset();
            selectedStream_ = format;
            return 0;
        }
    }
    for (const auto& format : fileInfo_->videoFormats) {
        if (format && format->streamIndex == selectedTrack_) {
            audio_ = false;
            videoStream_ = format;
            audioStream_.reset();
            selectedStream_ = format;
            return 0;
        }
    }
    return TARVO_EINVAL;
}

std::shared_ptr<ITarvoDecoder> TarvoStreamReader::createVideoDecoder()
{
    AVFRuntimeConfig* runtime = AVFRuntimeConfig::instance();
    const int64_t pixels = static_cast<int64_t>(videoStream_->width) * videoStream_->height;
    if (runtime->is4K1x1HwBroken() && pixels > kLargest4K1x1Pixels)
        forceSoftware_ = 1;
    if (runtime->getABConfig<int>("is_force_sw_decode", 0) == 1) {
        READER_LOGD("is_force_sw_decode!");
        forceSoftware_ = 1;
    }
    if (forceSoftware_ != 0 || TarvoReaderConfig::softwareRequested(readerConfig_)) {
        forceSoftware_ = 1;
        return TarvoDecoderFactory::Create("", kSoftwareVideoMask);
    }
    std::shared_ptr<ITarvoDecoder> hardware = TarvoDecoderFactory::Create("", kHardwareVideoMask);
    if (hardware)
        return hardware;
    READER_LOGE("hardware video decoder not found, try software");
    forceSoftware_ = 1;
    return TarvoDecoderFactory::Create("", kSoftwareVideoMask);
}

bool TarvoStreamReader::hardwareRefused(int32_t configured)
{
    return configured < 0 && forceSoftware_ == 0 && (decoder_->getFeatFlag() & kTarvoDecoderHardware) != 0;
}

void TarvoStreamReader::fillDecoderParam(TarvoDecoderParam& param)
{
    const bool depthGiven =
        TarvoReaderConfig::apply(readerConfig_, audio_, forceSoftware_ != 0, av_cpu_count(), param);
    if (!depthGiven)
        READER_LOGW("You Forgot Set output_color_depth to Stream Reader!");
    param.formatContext = demuxer_->getFileNativePtr();
    param.codecParameters = demuxer_->getStreamNativePtr();
    param.streamIndex = selectedTrack_;
    param.streamInfo = selectedStream_;
    if (audio_) {
        outputSampleRate_ = param.outputSampleRate;
        outputChannels_ = param.outputChannels;
        outputSampleFormat_ = param.outputSampleFormat;
    }
}

void TarvoStreamReader::updateReorderSize(const AVCodecParameters* codecParameters)
{
    if (audio_) {
        reorderSize_ = 2;
        return;
    }
    // One packet beyond the reorder window: the packet that follows a frame in presentation
    // order has then been read by the time the frame leaves the decoder.
    const int window = codecParameters != nullptr
                           ? tarvo::get_stream_reorder_size(codecParameters->codec_id, codecParameters->extradata,
                                                            codecParameters->extradata_size)
                           : tarvo::kUnknownReorderSize;
    reorderSize_ = window + 1;
}

// ---------------------------------------------------------------------------------------------
// Packets between demuxer and decoder

int32_t TarvoStreamReader::_ensurePendingPacketQueue()
{
    av_packet_unref(scratchPacket_);
    while (waitingPackets_.size() < static_cast<size_t>(reorderSize_)) {
        const int ret = demuxer_->getNextPacket(scratchPacket_);
        if (ret == AVERROR_EOF) {
            waitingPackets_.push_back(endMarker());
            return AVERROR_EOF;
        }
        if (ret < 0) {
            READER_LOGE("demuxer get packet error: %d", ret);
            return setError(ret);
        }
        waitingPackets_.push_back(referenceOf(scratchPacket_));
    }
    return 0;
}

int32_t TarvoStreamReader::_getNextSendPacket(AVPacket* out)
{
    _ensurePendingPacketQueue();
    if (waitingPackets_.empty() || isEndMarker(*waitingPackets_.front()))
        return AVERROR_EOF;
    av_packet_unref(out);
    av_packet_move_ref(out, waitingPackets_.front()->get());
    waitingPackets_.pop_front();
    return 0;
}

int32_t TarvoStreamReader::_sendPacketToDecoder()
{
    if (drained_)
        return AVERROR_EOF;
    if (_getNextSendPacket(scratchPacket_) < 0)
        return sendEndOfStream();
    const int32_t ret = decoder_->sendPacket(scratchPacket_);
    if (ret == TARVO_EAGAIN) {
        waitingPackets_.push_front(referenceOf(scratchPacket_));
        return TARVO_EAGAIN;
    }
    if (ret < 0)
        return setError(ret);
    sentPackets_.push_back(referenceOf(scratchPacket_));
    return 0;
}

int32_t TarvoStreamReader::sendEndOfStream()
{
    const int32_t ret = decoder_->sendPacket(nullptr);
    if (ret == TARVO_EAGAIN) {
        waitingPackets_.push_front(endMarker());
        return TARVO_EAGAIN;
    }
    if (ret < 0)
        return setError(ret);
    drained_ = true;
    sentPackets_.push_back(endMarker());
    return 0;
}

void TarvoStreamReader::clearPacketLists()
{
    waitingPackets_.clear();
    sentPackets_.clear();
}

// ---------------------------------------------------------------------------------------------
// Decoded frames and their timing

int32_t TarvoStreamReader::_fillForwardFrame()
{
    if (forwardHeld())
        return 0;
    if (endOfFile_)
        return AVERROR_EOF;
    if (errorCode_ != 0)
        return errorCode_ < 0 ? errorCode_ : 0;
    while (!endOfFile_) {
        const int32_t ret = receiveIntoForwardFrame();
        if (ret != TARVO_EAGAIN)
            return ret;
    }
    return AVERROR_EOF;
}

// One round of filling: 0 with a timed frame, -35 to go round again, else the end or a failure.
int32_t TarvoStreamReader::receiveIntoForwardFrame()
{
    const int32_t ret = decoder_->receiveFrame(forwardFrame_);
    if (ret == TARVO_EAGAIN) {
        if (drained_)
            return setError(TARVO_EMISSING);
        const int32_t sent = _sendPacketToDecoder();
        if (sent < 0)
            return setError(sent);
        // A read failure behind a successful send: the forward frame is still empty, so the
        // failure must reach the caller rather than a success without a frame.
        if (errorCode_ < 0)
            return errorCode_;
        return errorCode_ > 0 ? 0 : TARVO_EAGAIN;
    }
    if (ret == 0) {
        // Keeps the decoder one packet ahead; a failure shows in the error code.
        _sendPacketToDecoder();
        _onReceiveNewFrame(forwardFrame_, nextPts_);
        currentPts_ = forwardFrame_->getPtsInStreamTimeBase();
        currentTimeBase_ = forwardFrame_->getTimeBase();
        READER_LOGD("[Reader] current frame pts: %lld", static_cast<long long>(currentPts_));
        return 0;
    }
    if (ret == AVERROR_EOF) {
        endOfFile_ = true;
        return AVERROR_EOF;
    }
    setError(ret);
    return ret < 0 ? ret : 0;
}

TarvoRational TarvoStreamReader::streamTimeBase() const
{
    return selectedStream_ ? selectedStream_->timeBase : TarvoRational{1, 1};
}

int64_t TarvoStreamReader::entryPts(const TarvoAVPacketWrapper& entry) const
{
    return isEndMarker(entry) ? kEndMarkerPts : entry.get()->pts;
}

void TarvoStreamReader::_onReceiveNewFrame(const FramePtr& frame, int64_t& nextPts)
{
    nextPts = kNoPts;
    const TarvoAVPacketWrapper* matched = matchSentPacket(frame);
    if (matched == nullptr) {
        READER_LOGE("[Error] cannot find packet refer to decoded frame! %lld",
                    static_cast<long long>(frame->getPtsInStreamTimeBase()));
        applyFallbackTiming(frame);
        return;
    }
    const int64_t pts = entryPts(*matched);
    frame->setPtsInStreamTimeBase(pts);
    frame->setTimeBase(streamTimeBase());
    dropSentBefore(pts);
    const TarvoAVPacketWrapper* following = packetAfter(matched);
    if (following == nullptr) {
        READER_LOGE("cannot find next packet!");
        applyFallbackTiming(frame);
        return;
    }
    if (audio_)
        timeAudioFrame(frame, following, nextPts);
    else
        timeVideoFrame(frame, following, nextPts);
}

const TarvoAVPacketWrapper* TarvoStreamReader::matchSentPacket(const FramePtr& frame)
{
    const int64_t frameUs = frame->getPtsInBase(kMicroseconds, TarvoRoundNearest);
    const TarvoRational timeBase = streamTimeBase();
    for (const auto& entry : sentPackets_) {
        if (isEndMarker(*entry))
            continue;
        const int64_t entryUs = tarvo_rescale_q(entryPts(*entry), timeBase, kMicroseconds, TarvoRoundNearest);
        if (std::llabs(entryUs - frameUs) < kPtsMatchMicroseconds)
            return entry.get();
    }
    return nullptr;
}

void TarvoStreamReader::dropSentBefore(int64_t pts)
{
    // Their frames came out earlier, or the decoder dropped them.
    auto isEarlier = [this, pts](const std::unique_ptr<TarvoAVPacketWrapper>& entry) {
        return entryPts(*entry) < pts;
    };
    sentPackets_.erase(std::remove_if(sentPackets_.begin(), sentPackets_.end(), isEarlier), sentPackets_.end());
}

const TarvoAVPacketWrapper* TarvoStreamReader::packetAfter(const TarvoAVPacketWrapper* matched) const
{
    std::vector<const TarvoAVPacketWrapper*> known;
    known.reserve(sentPackets_.size() + waitingPackets_.size());
    for (const auto& entry : sentPackets_)
        known.push_back(entry.get());
    for (const auto& entry : waitingPackets_)
        known.push_back(entry.get());
    std::stable_sort(known.begin(), known.end(), [this](const TarvoAVPacketWrapper* a, const TarvoAVPacketWrapper* b) {
        return entryPts(*a) < entryPts(*b);
    });
    const auto found = std::find(known.begin(), known.end(), matched);
    if (found == known.end() || std::next(found) == known.end())
        return nullptr;
    return *std::next(found);
}

void TarvoStreamReader::timeVideoFrame(const FramePtr& frame, const TarvoAVPacketWrapper* following, int64_t& nextPts)
{
    const int64_t pts = frame->getPtsInStreamTimeBase();
    if (!isEndMarker(*following)) {
        const int64_t next = entryPts(*following);
        frame->setDurationInStreamTimeBase(next - pts);
        nextPts = next;
        return;
    }
    // The last frame lasts to the end of the stream.
    const int64_t duration = std::max<int64_t>(1, selectedStream_->duration - pts);
    frame->setDurationInStreamTimeBase(duration);
    nextPts = pts + duration;
}

void TarvoStreamReader::timeAudioFrame(const FramePtr& frame, const TarvoAVPacketWrapper* following, int64_t& nextPts)
{
    ITarvoAudioFrame* audio = audioFrameOf(frame);
    if (audio == nullptr || audio->getSampleRate() <= 0)
        return;
    // Audio is timed in samples of its own rate.
    const TarvoRational sampleBase{1, audio->getSampleRate()};
    const int64_t samples = audio->getSampleSize();
    const int64_t pts = frame->getPtsInBase(sampleBase, TarvoRoundNearest);
    frame->setPtsInStreamTimeBase(pts);
    frame->setDurationInStreamTimeBase(samples);
    frame->setTimeBase(sampleBase);
    if (following == nullptr)
        return;
    nextPts = isEndMarker(*following)
                  ? pts + samples
                  : tarvo_rescale_q(entryPts(*following), streamTimeBase(), sampleBase, TarvoRoundNearest);
}

void TarvoStreamReader::applyFallbackTiming(const FramePtr& frame)
{
    if (audio_) {
        int64_t unused = kNoPts;
        timeAudioFrame(frame, nullptr, unused);
        return;
    }
    const TarvoRational timeBase = streamTimeBase();
    const int64_t pts = frame->getPtsInBase(timeBase, TarvoRoundNearest);
    const TarvoRational frameRate = videoStream_ ? videoStream_->frameRate : TarvoRational{30, 1};
    frame->setPtsInStreamTimeBase(pts);
    frame->setDurationInStreamTimeBase(
        tarvo_rescale_q(1, tarvo_rational_inv(frameRate), timeBase, TarvoRoundNearest));
    frame->setTimeBase(timeBase);
}

// ---------------------------------------------------------------------------------------------
// Handing frames out

// A decoder whose start failed has no forward frame and cannot be read from either.
bool TarvoStreamReader::canDecode() const
{
    return demuxer_ && decoder_ && forwardFrame_;
}

ITarvoReader::FramePtr TarvoStreamReader::newDecoderFrame()
{
    return decoder_ ? decoder_->allocDecoderFrame() : nullptr;
}

void TarvoStreamReader::releaseForwardFrame()
{
    forwardFrame_->unref();
    forwardFrame_->setErrorCode(0);
    currentPts_ = nextPts_;
}

bool TarvoStreamReader::forwardHeld() const
{
    return !forwardFrame_->empty() || forwardFrame_->getErrorCode() < 0;
}

int32_t TarvoStreamReader::damagedPictureError(const FramePtr& frame) const
{
    if (audio_ || !frame->empty() || frame->getErrorCode() >= 0)
        return 0;
    READER_LOGE("[Reader] frame at %lld cannot be decoded: %d", static_cast<long long>(frame->getPtsInStreamTimeBase()),
                frame->getErrorCode());
    return frame->getErrorCode();
}

int32_t TarvoStreamReader::fillForwardForHandOut()
{
    const int32_t ret = _fillForwardFrame();
    if (ret == AVERROR_EOF || ret >= 0)
        return ret;
    return setError(ret);
}

int32_t TarvoStreamReader::dropFramesBeforeNextPts()
{
    while (nextPts_ != kNoPts && currentPts_ > nextPts_) {
        releaseForwardFrame();
        const int32_t ret = fillForwardForHandOut();
        if (ret < 0)
            return ret;
    }
    return 0;
}

void TarvoStreamReader::reconcileAudioWithNext()
{
    ITarvoAudioFrame* audio = audioFrameOf(forwardFrame_);
    if (audio == nullptr || audio->getSampleRate() <= 0)
        return;
    const TarvoRational sampleBase{1, audio->getSampleRate()};
    const int64_t end = currentPts_ + forwardFrame_->getDurationInStreamTimeBase();
    const int64_t difference = tarvo_rescale_q(end - nextPts_, currentTimeBase_, sampleBase, TarvoRoundNearest);
    if (std::llabs(difference) <= kAudioJoinSamples)
        return;
    if (difference < 0) {
        // A hole before the next packet: owe it as silence in the output rate.
        pendingSilence_ = tarvo_rescale(-difference, outputSampleRate_, audio->getSampleRate(), TarvoRoundNearest);
        silenceStart_ = end;
        silenceDelivered_ = 0;
        return;
    }
    // The next packet starts inside this frame: its samples win.
    auto* ffAudio = dynamic_cast<TarvoFFAudioFrame*>(forwardFrame_.get());
    if (ffAudio == nullptr || ffAudio->avFrame() == nullptr)
        return;
    AVFrame* av = ffAudio->avFrame();
    av->nb_samples = static_cast<int>(std::max<int64_t>(0, av->nb_samples - difference));
    av->pkt_duration -= tarvo_rescale_q(difference, sampleBase, forwardFrame_->getTimeBase(), TarvoRoundNearest);
}

int32_t TarvoStreamReader::produceSilence(FramePtr& frame)
{
    if (frame->getType() != kTarvoFrameFFAudio) {
        frame = newDecoderFrame();
        if (!frame)
            return setError(TARVO_ENOMEM);
    }
    auto* audio = dynamic_cast<TarvoFFAudioFrame*>(frame.get());
    if (audio == nullptr)
        return setError(TARVO_EINVAL);
    const int64_t samples = TarvoAudioSilence::nextChunk(pendingSilence_);
    const int ret =
        TarvoAudioSilence::fill(audio->avFrame(), outputSampleFormat_, outputSampleRate_, outputChannels_, samples);
    if (ret < 0)
        return setError(ret);
    const TarvoRational outputBase{1, outputSampleRate_};
    const int64_t duration = tarvo_rescale_q(samples, outputBase, currentTimeBase_, TarvoRoundNearest);
    frame->setTimeBase(currentTimeBase_);
    frame->setPtsInStreamTimeBase(silenceStart_ +
                                  tarvo_rescale_q(silenceDelivered_, outputBase, currentTimeBase_, TarvoRoundNearest));
    frame->setDurationInStreamTimeBase(duration);
    audio->avFrame()->pkt_duration = duration;
    pendingSilence_ -= samples;
    silenceDelivered_ += samples;
    return 0;
}

int32_t TarvoStreamReader::_getNextFrame(FramePtr& frame)
{
    if (!canDecode())
        return setError(TARVO_EMISSING);
    if (!frame)
        return setError(TARVO_EINVAL);
    if (audio_ && pendingSilence_ > 0)
        return produceSilence(frame);

    int32_t ret = fillForwardForHandOut();
    if (ret < 0)
        return ret;
    ret = dropFramesBeforeNextPts();
    if (ret < 0)
        return ret;
    if (audio_ && nextPts_ != kNoPts && !endOfFile_)
        reconcileAudioWithNext();
    if (!endOfFile_) {
        currentPts_ = forwardFrame_->getPtsInStreamTimeBase();
        currentTimeBase_ = forwardFrame_->getTimeBase();
    } else {
        nextPts_ = kNoPts;
    }

    if (frame->getType() != forwardFrame_->getType()) {
        frame = newDecoderFrame();
        if (!frame)
            return setError(TARVO_ENOMEM);
    }
    ret = frame->ref(forwardFrame_.get());
    if (ret < 0)
        return setError(ret);
    releaseForwardFrame();
    return 0;
}

ITarvoReader::FramePtr TarvoStreamReader::getNextFrame(int64_t)
{
    errorCode_ = 0;
    if (!canDecode()) {
        setError(TARVO_EMISSING);
        return nullptr;
    }
    FramePtr frame = newDecoderFrame();
    if (!frame) {
        setError(TARVO_ENOMEM);
        return nullptr;
    }
    if (_getNextFrame(frame) < 0)
        return nullptr;
    if (const int32_t damaged = damagedPictureError(frame); damaged < 0) {
        setError(damaged);
        return nullptr;
    }
    return frame;
}

ITarvoReader::FramePtr TarvoStreamReader::getNextFrame(TarvoRational target, TarvoRational tolerance, int64_t)
{
    errorCode_ = 0;
    if (!canDecode()) {
        setError(TARVO_EMISSING);
        return nullptr;
    }
    if (audio_) {
        setError(TARVO_ENOSYS);
        return nullptr;
    }
    FramePtr frame = newDecoderFrame();
    if (!frame) {
        setError(TARVO_ENOMEM);
        return nullptr;
    }

    bool sought = false;
    if (currentPts_ != kNoPts) {
        const TarvoRational now = currentTime();
        bool found = false;
        const bool farAhead =
            tarvo_rational_compare(tarvo_rational_sub(target, now), kVideoJumpAhead) > 0;
        if (farAhead && !sameKeyframe(target, now, &found) && found) {
            if (_seekFrame(target) < 0)
                return nullptr;
            sought = true;
        }
    }

    for (;;) {
        if (_getNextFrame(frame) < 0)
            return nullptr;
        const int32_t place = tarvo::frameMeetTimeRequirement(target, tolerance, frame);
        if (place == 0) {
            if (const int32_t damaged = damagedPictureError(frame); damaged < 0) {
                setError(damaged);
                return nullptr;
            }
            return frame;
        }
        if (place > 0 && sought) {
            READER_LOGE("targetTimestamp is unable to reach. target: %lld framestart: %lld frameend: %lld",
                        static_cast<long long>(tarvo_rescale_q2i(target, frame->getTimeBase(), TarvoRoundDown)),
                        static_cast<long long>(frame->getPtsInStreamTimeBase()),
                        static_cast<long long>(frame->getPtsEndInStreamTimeBase()));
            decoder_->finalizeFrame(frame, nullptr, 0);
            frame->unref();
            setError(TARVO_EINVAL);
            return nullptr;
        }
        decoder_->finalizeFrame(frame, nullptr, 0);
        frame->unref();
        if (place < 0)
            continue;
        if (_seekFrame(target) < 0)
            return nullptr;
        sought = true;
    }
}

int32_t TarvoStreamReader::finalizeFrame(const FramePtr& decoded, const FramePtr& target, int32_t render)
{
    if (!decoder_)
        return setError(TARVO_EMISSING);
    const int32_t ret = decoder_->finalizeFrame(decoded, target, render);
    if (ret < 0)
        return setError(ret);
    if (decoded && target)
        target->setErrorCode(decoded->getErrorCode());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Seeking

TarvoRational TarvoStreamReader::currentTime() const
{
    return tarvo_rational_make_iq(currentPts_, currentTimeBase_);
}

bool TarvoStreamReader::sameKeyframe(TarvoRational a, TarvoRational b, bool* found)
{
    TarvoRational keyA{0, 1};
    TarvoRational keyB{0, 1};
    const bool foundA = demuxer_->getPrevKeyframeTimestamp(a, keyA) == 0;
    const bool foundB = demuxer_->getPrevKeyframeTimestamp(b, keyB) == 0;
    *found = foundA && foundB;
    return *found && tarvo_rational_eq(keyA, keyB);
}

bool TarvoStreamReader::audioTargetCloseAhead(TarvoRational target) const
{
    const int64_t targetPts = tarvo_rescale_q2i(target, currentTimeBase_, TarvoRoundDown);
    const int64_t ahead = targetPts - currentPts_;
    // Measured in seconds, whatever the time base counts in.
    return ahead >= 0 &&
           tarvo_rational_compare(tarvo_rational_make_iq(ahead, currentTimeBase_), kAudioDecodeForward) < 0;
}

bool TarvoStreamReader::videoTargetInSameGop(TarvoRational target)
{
    const TarvoRational now = currentTime();
    if (tarvo_rational_compare(target, now) <= 0)
        return false;
    bool found = false;
    return sameKeyframe(target, now, &found);
}

int32_t TarvoStreamReader::_seekFrame(TarvoRational target)
{
    if (currentPts_ != kNoPts) {
        if (audio_ && audioTargetCloseAhead(target))
            return 0;
        if (!audio_ && videoTargetInSameGop(target))
            return 0;
    }
    return restartAt(target);
}

int32_t TarvoStreamReader::restartAt(TarvoRational target)
{
    drained_ = false;
    endOfFile_ = false;
    int32_t ret = demuxer_->seek(target, kSeekFlags);
    if (ret < 0)
        return setError(ret);
    ret = decoder_->flush();
    if (ret < 0)
        return setError(ret);
    ret = decoder_->start();
    if (ret < 0)
        return setError(ret);
    forwardFrame_->unref();
    forwardFrame_->setErrorCode(0);
    av_packet_unref(scratchPacket_);
    clearPacketLists();
    currentPts_ = kNoPts;
    nextPts_ = kNoPts;
    // Silence owed before the old position means nothing at the new one.
    pendingSilence_ = 0;
    return 0;
}

void TarvoStreamReader::oweSilenceUntilForward(TarvoRational target)
{
    const int64_t targetPts = tarvo_rescale_q2i(target, currentTimeBase_, TarvoRoundDown);
    const int64_t owed = tarvo_rescale_q(forwardFrame_->getPtsInStreamTimeBase() - targetPts, currentTimeBase_,
                                         TarvoRational{1, outputSampleRate_}, TarvoRoundNearest);
    pendingSilence_ = std::max<int64_t>(0, owed);
    silenceDelivered_ = 0;
    silenceStart_ = targetPts;
}

int32_t TarvoStreamReader::seek(TarvoRational target, TarvoRational tolerance, int64_t)
{
    errorCode_ = 0;
    if (!canDecode())
        return setError(TARVO_EMISSING);
    auto placeOfForward = [&] { return tarvo::frameMeetTimeRequirement(target, tolerance, forwardFrame_); };
    if (forwardHeld() && placeOfForward() == 0) {
        pendingSilence_ = 0;
        return 0;
    }
    int32_t ret = _seekFrame(target);
    if (ret < 0)
        return ret;
    while ((ret = _fillForwardFrame()) >= 0) {
        const int32_t place = placeOfForward();
        if (place == 0) {
            pendingSilence_ = 0;
            return 0;
        }
        if (place > 0) {
            if (!audio_)
                return setError(TARVO_EINVAL);
            // Audio that starts after the target: silence up to its first frame.
            oweSilenceUntilForward(target);
            return 0;
        }
        // Video stays on the key frame before the target; the caller decodes forward to it.
        if (!audio_)
            return 0;
        decoder_->finalizeFrame(forwardFrame_, nullptr, 0);
        releaseForwardFrame();
    }
    return ret;
}

ITarvoReader::FramePtr TarvoStreamReader::getSeekFrame(TarvoRational target, TarvoRational tolerance, int64_t reserved)
{
    errorCode_ = 0;
    if (!canDecode()) {
        setError(TARVO_EMISSING);
        return nullptr;
    }
    if (!newDecoderFrame()) {
        setError(TARVO_ENOMEM);
        return nullptr;
    }
    if (forwardHeld() && tarvo::frameMeetTimeRequirement(target, tolerance, forwardFrame_) == 0)
        return getNextFrame(reserved);
    if (_seekFrame(target) < 0)
        return nullptr;
    return getNextFrame(target, tolerance, reserved);
}
