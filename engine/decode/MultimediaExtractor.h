// Decodes media outside the playback graph; exported for the main program, which computes the
// waveforms of audio files with it. The audio side decodes a time range of a file's first audio
// stream into one buffer of interleaved PCM and reduces it to a waveform: one amplitude per
// fixed interval. The video side decodes the frame at a given time into an RGBA picture,
// mapping HDR (BT.2020 with PQ or HLG) pictures to SDR on the way.
//
// The extractor keeps one input and one decoder, opened by the first extraction after a path
// change for its kind (audio or video); an extraction of the other kind reopens the file for
// that kind, as does any extraction after a failed one. One thread at a time.
#ifndef ENGINE_DECODE_MULTIMEDIA_EXTRACTOR_H
#define ENGINE_DECODE_MULTIMEDIA_EXTRACTOR_H

#include "FFmpegDecoder.h"
#include "FFmpegDemuxer.h"
#include "FFmpegResampler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SwsContext;

class __attribute__((visibility("default"))) MultimediaExtractor
{
public:
    // A picture handed to the caller. Start with a zeroed record; an extraction into a record
    // that holds a picture of the same size reuses its buffer, otherwise frees it.
    struct ExtractedVideoFrame
    {
        uint8_t* data = nullptr; // RGBA bytes from malloc; the caller frees them with free
        int64_t size = 0;        // width * height * 4
        int32_t width = 0;
        int32_t height = 0;
    };

    MultimediaExtractor();
    ~MultimediaExtractor();
    MultimediaExtractor(const MultimediaExtractor&) = delete;
    MultimediaExtractor& operator=(const MultimediaExtractor&) = delete;

    // 0, or -1 for an empty path. audioOnly reads nothing but the audio stream; it applies to
    // audio extraction.
    int setResourcePath(const std::string& path, bool audioOnly);
    // The audio output: 0 channels means the source's, a sample rate of 0 the source's (at most
    // 48000 either way), a sample format of -1 signed 16-bit (AVSampleFormat numbers; planar
    // formats are delivered interleaved). Applies from the next extraction.
    void setAudioOutInfo(int channels, int sampleRate, int sampleFormat);

    // Decodes [startUs, startUs + durationUs) of the first audio stream; a duration of 0 or less
    // means to the end. Repeating the last successful request decodes nothing again.
    // 0; -1 when the file cannot be opened or decoding fails; -2 when its streams cannot be read;
    // -3 without an audio stream; -4 without a usable decoder; 1 when the seek or the buffer
    // failed; another negative code when the converter could not be made.
    int extractAudioFrameAtTime(int64_t startUs, int64_t durationUs);
    // The decoded PCM of the last extraction, empty when there is none. Its first bytes may lie
    // before the requested start (the waveform skips them).
    std::vector<uint8_t> getExtractAudioFrame();
    // The mean absolute sample value (0 to 32768) of each whole interval of the last
    // extraction, over all channels; a trailing partial interval is dropped. Empty for an
    // interval of 0 or less or too short to hold a sample, and when the output is not signed
    // 16-bit.
    std::vector<int32_t> getAudioWave(long intervalUs);
    long getAudioWaveIntervalUs();

    // The picture at timeUs in the stream's size. mode 3 delivers the first frame shown at or
    // after timeUs; other modes the first frame after seeking to the key frame at or before it.
    // A time past the last frame delivers the last frame. 0; -1 to -4 as for audio (-3: no video
    // stream, -1 also for a null out); 1 when the seek failed or no frame could be decoded.
    int getExtractVideoFrameAtTime(int64_t timeUs, ExtractedVideoFrame* out, int mode);
    // As above, scaled to width x height; a width or height below 1 means the stream's size.
    int getScaledExtractVideoFrameAtTime(int64_t timeUs, ExtractedVideoFrame* out, int width, int height, int mode);

    // Frees the input, the decoder, the converters and the PCM; 0.
    int closeResource();

private:
    enum class Kind { None, Audio, Video };
    struct AudioFormat
    {
        int channels = 0;
        int sampleRate = 0;
        int sampleFormat = -1;
        bool operator==(const AudioFormat&) const = default;
    };
    // [tsMin, tsMax) in the stream's time base.
    struct DecodeWindow
    {
        int64_t tsMin = 0;
        int64_t tsMax = 0;
    };
    struct SwsContextDeleter
    {
        void operator()(SwsContext* ctx) const;
    };
    using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

    bool needsOpen(Kind kind) const;
    int openResource(Kind kind);
    int openDecoder(int streamIndex);
    AVStream* openedStream() const;
    int64_t streamDuration(const AVStream* stream) const;

    int configureSwr();
    int ensureResampler();
    int audioSeek(int64_t startUs, int64_t durationUs, DecodeWindow& window);
    int decodeAudio(const DecodeWindow& window);
    int appendFrame(AVFrame* frame, int64_t packetTime, int64_t tsMin);
    int appendBytes(const uint8_t* data, int64_t size);
    // Bytes of one interleaved sample of every output channel.
    int64_t outFrameBytes() const;
    bool deliversOutputFormat(const AVFrame* frame) const;

    void setColorInfo(const AVCodecParameters* par);
    int videoSeek(int64_t timeUs, int mode, int64_t& target);
    int decodeVideo(int64_t target, ExtractedVideoFrame* out, int width, int height);
    int receiveVideo(int64_t target, AVFrame* latest, ExtractedVideoFrame* out, int width, int height);
    int convertImage(const AVFrame* frame, ExtractedVideoFrame* out, int width, int height);
    SwsContext* configureSws(SwsContextPtr& ctx, int srcWidth, int srcHeight, int srcFormat, int width, int height,
                             int format);
    static int storePicture(const AVFrame* rgba, ExtractedVideoFrame* out);

    std::string resourcePath;
    int64_t lastStartUs = -1;
    int64_t lastDurationUs = -1;
    bool resourceChanged = false;
    std::unique_ptr<ffmpeg::FFmpegDemuxer> demuxer;
    std::unique_ptr<ffmpeg::FFmpegDecoder> decoder;
    Kind openedKind = Kind::None;
    int32_t audioStreamIndex = -1;
    int64_t waveIntervalUs = 100000;
    std::unique_ptr<ffmpeg::FFmpegResampler> resampler;
    int32_t requestedChannels = 0;
    int32_t requestedSampleRate = 0;
    int32_t requestedSampleFormat = -1;
    AudioFormat outFormat;
    // The format pcm holds.
    AudioFormat decodedFormat;
    std::vector<uint8_t> pcm;
    int64_t pcmSkipBytes = 0;
    bool audioOnly = false;
    int32_t videoStreamIndex = -1;
    SwsContextPtr swsCtx;
    SwsContextPtr swsTransferCtx;
    int32_t colorStandard = 0;
    int32_t colorTransfer = 0;
};

#endif
