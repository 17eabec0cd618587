// The reader of one track of a media source: opens the source, picks the track's decoder and
// hands out timed frames. The adaptors drive one per track through their reader filters.
#ifndef TARVO_I_TARVO_READER_H
#define TARVO_I_TARVO_READER_H

#include "base/Bundle.h"
#include "base/TarvoRational.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {
class IOContext;
}
class ITarvoDecoder;
class ITarvoDemuxer;
class TarvoFrameBase;
struct ColorSpaceSetting;
struct MltMediaFileInfo;
struct MltStreamFormat;

class ITarvoReader
{
public:
    using FramePtr = std::shared_ptr<TarvoFrameBase>;

    virtual ~ITarvoReader() = default;

    virtual int32_t openDemuxer(const std::string& url) = 0;
    virtual int32_t openDemuxer(const std::string& fileId, const std::shared_ptr<tarvo::IOContext>& io) = 0;
    virtual void closeDemuxer() = 0;
    virtual std::shared_ptr<MltMediaFileInfo> getFileInfo() = 0;
    // isAudio (when given) receives 1 for an audio track, 0 for a video track.
    virtual std::shared_ptr<MltStreamFormat> getStreamFormat(int32_t* isAudio) = 0;
    virtual int32_t getDefaultVideoTrackId() = 0;
    virtual int32_t getDefaultAudioTrackId() = 0;
    virtual int32_t selectTrack(int32_t track) = 0;
    virtual int32_t getSelectedTrack() = 0;
    virtual int32_t selectDefaultVideoTrack() = 0;
    virtual int32_t selectDefaultAudioTrack() = 0;
    virtual int32_t getSampleIndexFromPts(int64_t pts, TarvoRational timeBase, bool nearest) = 0;
    virtual int32_t getSampleIndexByTimestamp(TarvoRational time) = 0;
    virtual void setOutputColorspace(ColorSpaceSetting setting) = 0;
    virtual int32_t initDecoder() = 0;
    virtual int32_t initDecoder(TarvoRational position) = 0;
    virtual void uninitDecoder() = 0;
    // The int64 argument of the reading calls is passed along and not used by the stream reader.
    virtual int32_t seek(TarvoRational target, TarvoRational tolerance, int64_t reserved) = 0;
    virtual FramePtr getSeekFrame(TarvoRational target, TarvoRational tolerance, int64_t reserved) = 0;
    virtual FramePtr getNextFrame(int64_t reserved) = 0;
    virtual FramePtr getNextFrame(TarvoRational target, TarvoRational tolerance, int64_t reserved) = 0;
    virtual int32_t finalizeFrame(const FramePtr& decoded, const FramePtr& target, int32_t render) = 0;
    virtual tarvo::Bundle& getReaderConfigRef() = 0;
    // Merges other into the configuration; the number of entries copied.
    virtual int32_t setReaderConfig(tarvo::Bundle* other) = 0;
    virtual std::shared_ptr<ITarvoDemuxer> getDemuxer() = 0;
    virtual std::shared_ptr<ITarvoDecoder> getDecoder() = 0;
    virtual bool isDemuxerOpened() = 0;
    virtual bool isDecoderStarted() = 0;
    virtual bool isEOF() = 0;
    virtual int32_t getErrorCode() = 0;
};

#endif
