// What the audio and video adaptors share: the producer and profile they read for, their own
// fork of the origin's input, the chosen stream, the worker queue and the stored failure.
#ifndef ENGINE_DECODE_ADAPTORS_XPLAT_ADAPTOR_BASE_H
#define ENGINE_DECODE_ADAPTORS_XPLAT_ADAPTOR_BASE_H

#include "AdaptorTrackPicker.h"

#include "base/Bundle.h"
#include "demux/MltMediaFileInfo.h"
#include "base/TaskQueue.h"
#include "mlt_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {
class IOContext;
}
class DefaultFrameUtil;
class TarvoStreamReader;
class Timeremapping;

class XplatAdaptorBase
{
public:
    XplatAdaptorBase(const XplatAdaptorBase&) = delete;
    XplatAdaptorBase& operator=(const XplatAdaptorBase&) = delete;

    tarvo::Bundle& getConfig() { return config_; }
    int32_t getErrorCode() const { return errorCode_.load(); }

protected:
    static constexpr int64_t kNoPosition = -1000000000;
    static constexpr int32_t kNotReady = -2;
    static constexpr int32_t kMissing = -14;

    // queueName names the worker. A producer without a speed curve leaves the adaptor failed
    // with -14 and timeRemapping_ empty.
    XplatAdaptorBase(mlt_profile profile, mlt_producer producer, const std::shared_ptr<tarvo::IOContext>& context,
                     const char* queueName);
    ~XplatAdaptorBase();

    // Stops the worker and forgets the origin, the chosen stream and the configuration.
    void releaseSource();

    // The format of the chosen stream, looked up once in the file's cached information (among
    // the streams of the adaptor's kind, formats) and kept in cached; null before a stream is
    // chosen or while the file's information is not cached.
    template <class Format>
    std::shared_ptr<Format> trackFormat(std::shared_ptr<Format>& cached,
                                        std::vector<std::shared_ptr<Format>> MltMediaFileInfo::*formats) const
    {
        if (cached || trackIndex_ < 0)
            return cached;
        if (std::shared_ptr<MltMediaFileInfo> info = cachedFileInfo()) {
            const std::vector<std::shared_ptr<Format>>& list = (*info).*formats;
            if (trackIndex_ < static_cast<int32_t>(list.size()))
                cached = list[static_cast<size_t>(trackIndex_)];
        }
        return cached;
    }
    std::shared_ptr<MltMediaFileInfo> cachedFileInfo() const;

    // Chooses the stream to read among the file's streams of the adaptor's kind and keeps it
    // (see AdaptorTrackPicker::pick); fellBack tells whether the request missed.
    template <class Format>
    int32_t chooseTrack(const std::vector<std::shared_ptr<Format>>& formats, int32_t defaultId, int32_t request,
                        bool byId, bool& fellBack)
    {
        std::vector<int32_t> ids;
        for (const auto& stream : formats)
            ids.push_back(stream ? stream->streamIndex : -1);
        AdaptorTrackPicker::Choice choice;
        const int32_t result = AdaptorTrackPicker::pick(ids, defaultId, request, byId, choice);
        trackIndex_ = choice.index;
        trackId_ = choice.id;
        fellBack = choice.fellBack;
        return result;
    }

    mlt_producer producer_;
    mlt_properties producerProperties_;
    mlt_profile profile_;
    mlt_properties profileProperties_;
    std::shared_ptr<TarvoStreamReader> reader_;
    std::shared_ptr<tarvo::IOContext> ioContext_;
    std::string fileId_;
    tarvo::Bundle config_;
    int64_t lastRequestedPosition_ = kNoPosition;
    std::shared_ptr<MltMediaFileInfo> mediaInfo_;
    int32_t trackIndex_ = -1;
    int32_t trackId_ = -1;
    std::shared_ptr<tarvo::base::TaskQueue> queue_;
    std::shared_ptr<DefaultFrameUtil> defaultFrameUtil_;
    std::shared_ptr<Timeremapping> timeRemapping_;
    std::atomic<int32_t> errorCode_{0};
};

#endif
