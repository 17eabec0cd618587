// The sample index of one video stream of one source, for the producer's position questions
// (sample index and presentation time of a position). The adaptors' readers are used only on
// their workers, so the producer keeps a demuxer of its own on a fork of the source's input
// context; it reads only the container's sample tables, never a packet, and is recomposed with
// the same time mapping as the adaptors' demuxers so that its searches skip the same samples.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_SAMPLE_INDEXER_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_SAMPLE_INDEXER_H

#include "base/TarvoRational.h"
#include "demux/VideoSampleIndex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvo {
class IOContext;
class MOVEntryContext;
} // namespace tarvo
class TarvoFFDemuxer;

class XplatSampleIndexer
{
public:
    explicit XplatSampleIndexer(std::shared_ptr<tarvo::IOContext> context);
    ~XplatSampleIndexer();
    XplatSampleIndexer(const XplatSampleIndexer&) = delete;
    XplatSampleIndexer& operator=(const XplatSampleIndexer&) = delete;

    // Opens the demuxer on first use and selects the stream (a stream index of the file
    // information); false when the source or the stream cannot be read.
    bool ensureStream(int streamIndex);
    // -1 when not open.
    int sampleIndexByTimestamp(TarvoRational seconds);
    std::shared_ptr<tarvo::MOVEntryContext> entryContext();
    void recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                     bool dropDisposable);

private:
    std::shared_ptr<tarvo::IOContext> context_;
    std::shared_ptr<TarvoFFDemuxer> demuxer_;
    int streamIndex_ = -1;
    bool failed_ = false;
};

#endif
