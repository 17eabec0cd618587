#include "TarvoDecoderFactory.h"

#include "ITarvoDecoder.h"
#include "TarvoFFAudioDecoder.h"
#include "TarvoFFVideoDecoder.h"
#include "base/tarvo_log.h"

TarvoDecoderFactory::TarvoDecoderFactory()
{
    registerDecoder(kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderSoftware, "ffmpeg_sw_video",
                    createTarvoFFVideoDecoder);
    registerDecoder(kTarvoDecoderAudio, "ffmpeg_sw_audio", createTarvoFFAudioDecoder);
}

TarvoDecoderFactory *TarvoDecoderFactory::get_instance()
{
    // Never destroyed: decoders may be asked for from worker threads during process exit.
    static TarvoDecoderFactory *const instance = new TarvoDecoderFactory();
    return instance;
}

void TarvoDecoderFactory::Register(int32_t flags, const std::string &name, TarvoDecoderCreator creator)
{
    get_instance()->registerDecoder(flags, name, std::move(creator));
}

std::shared_ptr<ITarvoDecoder> TarvoDecoderFactory::Create(const std::string &name, int32_t mask)
{
    return get_instance()->createDecoder(name, mask);
}

void TarvoDecoderFactory::registerDecoder(int32_t flags, const std::string &name, TarvoDecoderCreator creator)
{
    if (decoders_.count(name))
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "decoder register found duplicate :%s", name.c_str());
    decoders_[name] = TarvoDecoderInfo{name, std::move(creator), flags};
}

std::shared_ptr<ITarvoDecoder> TarvoDecoderFactory::createDecoder(const std::string &name, int32_t mask)
{
    if (!name.empty()) {
        auto found = decoders_.find(name);
        if (found == decoders_.end() || !found->second.creator)
            return nullptr;
        return found->second.creator();
    }
    for (const auto &[entryName, info] : decoders_)
        if ((mask & ~info.flags) == 0 && info.creator)
            return info.creator();
    return nullptr;
}
