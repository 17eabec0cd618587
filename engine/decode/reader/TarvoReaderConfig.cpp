#include "reader/TarvoReaderConfig.h"

#include "base/Bundle.h"
#include "decoders/TarvoDecoderParam.h"

namespace {

// A positive configured value replaces the default; 0, negative or missing keep it.
void takePositive(const tarvo::Bundle& config, const char* key, int32_t& field)
{
    const int64_t value = config.GetInt(key);
    if (value > 0)
        field = static_cast<int32_t>(value);
}

} // namespace

bool TarvoReaderConfig::apply(const tarvo::Bundle& config, bool audio, bool softwareForced, int32_t cpuCount,
                              TarvoDecoderParam& param)
{
    const bool depthGiven = applyColorDepth(config, audio, param);
    // A codec forced for the hardware path may not exist in software.
    if (!softwareForced)
        param.forceCodecName = config.GetString(kForceCodecName);
    applyThreads(config, softwareForced, cpuCount, param);
    if (audio)
        applyAudioOutput(config, param);
    else
        applyVideoOutput(config, param);
    return depthGiven;
}

bool TarvoReaderConfig::softwareRequested(const tarvo::Bundle& config)
{
    return config.GetInt(kSoftware) == 1;
}

void TarvoReaderConfig::rememberSoftware(tarvo::Bundle& config)
{
    config.SetInt(kSoftware, 1);
}

bool TarvoReaderConfig::applyColorDepth(const tarvo::Bundle& config, bool audio, TarvoDecoderParam& param)
{
    const int64_t depth = config.GetInt(kOutputColorDepth);
    if (audio || depth > 0) {
        param.outputColorDepth = static_cast<int32_t>(depth);
        return true;
    }
    param.outputColorDepth = 8;
    return false;
}

void TarvoReaderConfig::applyThreads(const tarvo::Bundle& config, bool softwareForced, int32_t cpuCount,
                                     TarvoDecoderParam& param)
{
    if (config.Contains(kThreadCount))
        param.threadCount = static_cast<int32_t>(config.GetInt(kThreadCount));
    // Panorama decoding runs several readers side by side: each may take half the machine.
    if (softwareForced && config.Contains(kPanoramaSyncUtil))
        param.threadLimit = cpuCount / 2;
}

void TarvoReaderConfig::applyAudioOutput(const tarvo::Bundle& config, TarvoDecoderParam& param)
{
    takePositive(config, kOutputSampleRate, param.outputSampleRate);
    takePositive(config, kOutputSampleFormat, param.outputSampleFormat);
    takePositive(config, kOutputChannels, param.outputChannels);
}

void TarvoReaderConfig::applyVideoOutput(const tarvo::Bundle& config, TarvoDecoderParam& param)
{
    param.maxWidth = static_cast<int32_t>(config.GetInt(kMaxWidth));
    param.pixelType = static_cast<int32_t>(config.GetInt(kPixelType));
    param.keepOriginalColorSpace = config.GetInt(kKeepOriginalColorSpace) != 0;
    param.producerPanoramaMode = config.GetInt(kProducerPanoramaMode) != 0;
}
