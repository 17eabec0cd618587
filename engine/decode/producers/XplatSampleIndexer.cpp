#include "XplatSampleIndexer.h"

#include "demux/TarvoFFDemuxer.h"
#include "input/IOContext.h"

XplatSampleIndexer::XplatSampleIndexer(std::shared_ptr<tarvo::IOContext> context) : context_(std::move(context)) {}

XplatSampleIndexer::~XplatSampleIndexer()
{
    if (demuxer_)
        demuxer_->close();
}

bool XplatSampleIndexer::ensureStream(int streamIndex)
{
    if (failed_ || !context_ || streamIndex < 0)
        return false;
    if (!demuxer_) {
        demuxer_ = std::make_shared<TarvoFFDemuxer>(context_->GetFileID(), context_->Fork());
        if (demuxer_->open() < 0) {
            demuxer_.reset();
            failed_ = true;
            return false;
        }
        streamIndex_ = -1;
    }
    if (streamIndex_ != streamIndex) {
        if (demuxer_->selectTrack(streamIndex) < 0)
            return false;
        streamIndex_ = streamIndex;
    }
    return true;
}

int XplatSampleIndexer::sampleIndexByTimestamp(TarvoRational seconds)
{
    return demuxer_ && streamIndex_ >= 0 ? demuxer_->getSampleIndexByTimestamp(seconds) : -1;
}

std::shared_ptr<tarvo::MOVEntryContext> XplatSampleIndexer::entryContext()
{
    return demuxer_ && streamIndex_ >= 0 ? demuxer_->getStreamEntryContext() : nullptr;
}

void XplatSampleIndexer::recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings,
                                     TarvoRational frameDuration, bool dropDisposable)
{
    if (demuxer_ && streamIndex_ >= 0)
        demuxer_->recomposite(mappings, frameDuration, dropDisposable);
}
