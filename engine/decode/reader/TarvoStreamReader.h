// The reader of one track of one file: demuxer, decoder and the packet bookkeeping between them.
//
// Frames get their pts and duration from the packets rather than from the decoder: the reader
// reads a few packets ahead (the stream's reorder window), so when a frame leaves the decoder the
// packet that follows it in presentation order is already known and gives the frame's end. One
// decoded frame is kept ahead of the caller (the forward frame). Audio gaps between packets are
// filled with silence, overlaps trimmed. Seeks avoid the demuxer when decoding forward is cheaper.
// A video frame the decoder could not make a picture of (its packet was damaged: no picture and
// a negative error code) is not handed out: the read that reaches it fails with that code, and
// the next read goes on after it.
//
// Used by one thread at a time (the owning adaptor's worker); only the configuration bundle
// locks itself, so that a producer thread may merge into it.
#ifndef TARVO_STREAM_READER_H
#define TARVO_STREAM_READER_H

#include "color/ColorSpaceSetting.h"
#include "reader/TarvoReaderBase.h"

#include <deque>
#include <memory>

struct AVCodecParameters;
struct AVPacket;
class TarvoAVPacketWrapper;
struct MltAudioStreamFormat;
struct MltVideoStreamFormat;
struct TarvoDecoderParam;

class TarvoStreamReader : public TarvoReaderBase
{
public:
    // An unknown pts (deliberately not INT64_MIN).
    static constexpr int64_t kNoPts = -10000000;

    TarvoStreamReader();
    ~TarvoStreamReader() override;
    TarvoStreamReader(const TarvoStreamReader&) = delete;
    TarvoStreamReader& operator=(const TarvoStreamReader&) = delete;

    int32_t openDemuxer(const std::string& url) override;
    int32_t openDemuxer(const std::string& fileId, const std::shared_ptr<tarvo::IOContext>& io) override;
    void closeDemuxer() override;
    std::shared_ptr<MltMediaFileInfo> getFileInfo() override;
    std::shared_ptr<MltStreamFormat> getStreamFormat(int32_t* isAudio) override;
    int32_t getDefaultVideoTrackId() override;
    int32_t getDefaultAudioTrackId() override;
    int32_t selectTrack(int32_t track) override;
    int32_t getSelectedTrack() override;
    int32_t selectDefaultVideoTrack() override;
    int32_t selectDefaultAudioTrack() override;
    int32_t getSampleIndexFromPts(int64_t pts, TarvoRational timeBase, bool nearest) override;
    int32_t getSampleIndexByTimestamp(TarvoRational time) override;
    void setOutputColorspace(ColorSpaceSetting setting) override;
    int32_t initDecoder() override;
    int32_t initDecoder(TarvoRational position) override;
    void uninitDecoder() override;
    int32_t seek(TarvoRational target, TarvoRational tolerance, int64_t reserved) override;
    FramePtr getSeekFrame(TarvoRational target, TarvoRational tolerance, int64_t reserved) override;
    FramePtr getNextFrame(int64_t reserved) override;
    FramePtr getNextFrame(TarvoRational target, TarvoRational tolerance, int64_t reserved) override;
    int32_t finalizeFrame(const FramePtr& decoded, const FramePtr& target, int32_t render) override;
    std::shared_ptr<ITarvoDemuxer> getDemuxer() override;
    std::shared_ptr<ITarvoDecoder> getDecoder() override;
    bool isDemuxerOpened() override;
    bool isDecoderStarted() override;
    bool isEOF() override;
    int32_t getErrorCode() override;

private:
    using PacketList = std::deque<std::unique_ptr<TarvoAVPacketWrapper>>;

    // Decoder selection and configuration.
    int32_t createNewDecoder();
    int32_t selectStreamFormat();
    std::shared_ptr<ITarvoDecoder> createVideoDecoder();
    bool hardwareRefused(int32_t configured);
    void fillDecoderParam(TarvoDecoderParam& param);
    void updateReorderSize(const AVCodecParameters* codecParameters);

    // Packets between demuxer and decoder.
    int32_t _ensurePendingPacketQueue();
    int32_t _getNextSendPacket(AVPacket* out);
    int32_t _sendPacketToDecoder();
    int32_t sendEndOfStream();
    void clearPacketLists();

    // Decoded frames and their timing.
    int32_t _fillForwardFrame();
    int32_t receiveIntoForwardFrame();
    void _onReceiveNewFrame(const FramePtr& frame, int64_t& nextPts);
    const TarvoAVPacketWrapper* matchSentPacket(const FramePtr& frame);
    const TarvoAVPacketWrapper* packetAfter(const TarvoAVPacketWrapper* matched) const;
    void dropSentBefore(int64_t pts);
    void timeVideoFrame(const FramePtr& frame, const TarvoAVPacketWrapper* following, int64_t& nextPts);
    void timeAudioFrame(const FramePtr& frame, const TarvoAVPacketWrapper* following, int64_t& nextPts);
    void applyFallbackTiming(const FramePtr& frame);
    int64_t entryPts(const TarvoAVPacketWrapper& entry) const;
    TarvoRational streamTimeBase() const;

    // Handing frames out.
    int32_t _getNextFrame(FramePtr& frame);
    int32_t fillForwardForHandOut();
    int32_t dropFramesBeforeNextPts();
    void reconcileAudioWithNext();
    int32_t produceSilence(FramePtr& frame);
    void oweSilenceUntilForward(TarvoRational target);
    void releaseForwardFrame();
    // The forward frame holds a decoded frame: a picture, or a damaged frame without one.
    bool forwardHeld() const;
    // The error code of a video frame whose picture could not be decoded, else 0.
    int32_t damagedPictureError(const FramePtr& frame) const;
    FramePtr newDecoderFrame();
    bool canDecode() const;

    // Seeking.
    int32_t _seekFrame(TarvoRational target);
    bool audioTargetCloseAhead(TarvoRational target) const;
    bool videoTargetInSameGop(TarvoRational target);
    bool sameKeyframe(TarvoRational a, TarvoRational b, bool* found);
    int32_t restartAt(TarvoRational target);
    TarvoRational currentTime() const;
    int32_t setError(int32_t code);

    std::shared_ptr<ITarvoDemuxer> demuxer_;
    std::shared_ptr<ITarvoDecoder> decoder_;
    FramePtr forwardFrame_;
    int64_t currentPts_ = kNoPts;
    int64_t nextPts_ = kNoPts;
    AVPacket* scratchPacket_ = nullptr;
    PacketList waitingPackets_;
    PacketList sentPackets_;
    int32_t reorderSize_ = 2;
    std::shared_ptr<tarvo::IOContext> io_;
    int32_t errorCode_ = 0;
    int32_t selectedTrack_ = -1;
    std::shared_ptr<MltMediaFileInfo> fileInfo_;
    std::shared_ptr<MltStreamFormat> selectedStream_;
    std::shared_ptr<MltVideoStreamFormat> videoStream_;
    std::shared_ptr<MltAudioStreamFormat> audioStream_;
    bool audio_ = false;
    int32_t forceSoftware_ = 0;
    bool drained_ = false;
    bool endOfFile_ = false;
    TarvoRational currentTimeBase_{1, 1};
    int64_t pendingSilence_ = 0;
    int64_t silenceDelivered_ = 0;
    int64_t silenceStart_ = 0;
    ColorSpaceSetting outputColor_;
    int32_t outputSampleRate_ = 48000;
    int32_t outputChannels_ = 2;
    int32_t outputSampleFormat_ = 1;
};

#endif
