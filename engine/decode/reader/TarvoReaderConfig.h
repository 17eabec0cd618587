// The keys of a stream reader's configuration bundle and how they become the decoder's
// parameters. The owner (adaptor, producer) fills the bundle before the decoder is made; the
// reader itself writes kSoftware once software decoding had to be forced, so that every later
// decoder of the same reader starts in software.
#ifndef TARVO_READER_CONFIG_H
#define TARVO_READER_CONFIG_H

#include <cstdint>

namespace tarvo {
class Bundle;
}
struct TarvoDecoderParam;

class TarvoReaderConfig
{
public:
    static constexpr const char* kSoftware = "software";
    static constexpr const char* kOutputColorDepth = "output_color_depth";
    static constexpr const char* kForceCodecName = "force_codec_name";
    static constexpr const char* kThreadCount = "thread_count";
    static constexpr const char* kPanoramaSyncUtil = "panorama_sync_util";
    static constexpr const char* kOutputSampleRate = "output_sample_rate";
    static constexpr const char* kOutputSampleFormat = "output_sample_format";
    static constexpr const char* kOutputChannels = "output_channels";
    static constexpr const char* kMaxWidth = "max_width";
    static constexpr const char* kPixelType = "pixel_type";
    static constexpr const char* kKeepOriginalColorSpace = "keep_original_color_space";
    static constexpr const char* kProducerPanoramaMode = "producer_panorama_mode";

    // Writes the configured fields of param (colour depth, codec name, threads, and the audio or
    // the video outputs); the FFmpeg handles, the stream and its format are the reader's to set.
    // cpuCount is the machine's, for the thread limit of panorama decoding in software.
    // Returns false when a video reader was given no usable colour depth (8 is used then).
    static bool apply(const tarvo::Bundle& config, bool audio, bool softwareForced, int32_t cpuCount,
                      TarvoDecoderParam& param);

    static bool softwareRequested(const tarvo::Bundle& config);
    static void rememberSoftware(tarvo::Bundle& config);

private:
    static bool applyColorDepth(const tarvo::Bundle& config, bool audio, TarvoDecoderParam& param);
    static void applyThreads(const tarvo::Bundle& config, bool softwareForced, int32_t cpuCount,
                             TarvoDecoderParam& param);
    static void applyAudioOutput(const tarvo::Bundle& config, TarvoDecoderParam& param);
    static void applyVideoOutput(const tarvo::Bundle& config, TarvoDecoderParam& param);
};

#endif
