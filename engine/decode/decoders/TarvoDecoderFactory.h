/*
 * TarvoDecoderFactory.h -- the registry through which readers obtain decoders, by name or by the
 * features they need.
 *
 * One instance per process, made on first use and never destroyed. Its constructor registers the
 * two FFmpeg decoders ("ffmpeg_sw_video", "ffmpeg_sw_audio"); the hardware decoder
 * ("VideoToolBox") registers itself from engine registration. Entries are written during
 * start-up and only read afterwards, so the registry keeps no lock.
 */
#ifndef TARVO_DECODER_FACTORY_H
#define TARVO_DECODER_FACTORY_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class ITarvoDecoder;

using TarvoDecoderCreator = std::function<std::shared_ptr<ITarvoDecoder>()>;

struct TarvoDecoderInfo
{
    std::string name;
    TarvoDecoderCreator creator;
    int32_t flags = 0; // decoder feature flags (ITarvoDecoder.h)
};

class TarvoDecoderFactory
{
public:
    static TarvoDecoderFactory *get_instance();

    static void Register(int32_t flags, const std::string &name, TarvoDecoderCreator creator);
    static std::shared_ptr<ITarvoDecoder> Create(const std::string &name, int32_t mask);

    // A name already present is logged as a duplicate and its entry replaced.
    void registerDecoder(int32_t flags, const std::string &name, TarvoDecoderCreator creator);
    // A non-empty name: that decoder whatever the mask, or empty when not registered. An empty
    // name: a decoder of the first entry whose flags hold every bit of the mask, or empty.
    std::shared_ptr<ITarvoDecoder> createDecoder(const std::string &name, int32_t mask);

    TarvoDecoderFactory(const TarvoDecoderFactory &) = delete;
    TarvoDecoderFactory &operator=(const TarvoDecoderFactory &) = delete;

private:
    TarvoDecoderFactory();
    ~TarvoDecoderFactory() = default;

    std::unordered_map<std::string, TarvoDecoderInfo> decoders_;
};

#endif
