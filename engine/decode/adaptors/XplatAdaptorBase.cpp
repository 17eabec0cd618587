#include "XplatAdaptorBase.h"

#include "DefaultFrameUtil.h"
#include "TimeremappingProperty.h"

#include "Timeremapping.h"
#include "demux/TarvoMediaInfoCache.h"
#include "input/IOContext.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "reader/TarvoStreamReader.h"

XplatAdaptorBase::XplatAdaptorBase(mlt_profile profile, mlt_producer producer,
                                   const std::shared_ptr<tarvo::IOContext>& context, const char* queueName)
    : producer_(producer),
      producerProperties_(mlt_producer_properties(producer)),
      profile_(profile),
      profileProperties_(mlt_profile_properties(profile)),
      ioContext_(context ? context->Fork() : nullptr),
      fileId_(context ? context->GetFileID() : std::string()),
      queue_(std::make_shared<tarvo::base::TaskQueue>(queueName))
{
    timeRemapping_ = TimeremappingProperty::get(producerProperties_);
    if (!timeRemapping_) {
        mlt_log(nullptr, MLT_LOG_ERROR, "[%s:%d]producer mlt_timeremapping_sptr not set", __FILE__, __LINE__);
        errorCode_ = kMissing;
    }
}

XplatAdaptorBase::~XplatAdaptorBase() = default;

void XplatAdaptorBase::releaseSource()
{
    if (queue_)
        queue_->StopSync();
    reader_.reset();
    ioContext_.reset();
    mediaInfo_.reset();
    queue_.reset();
    fileId_.clear();
    config_.Clear();
    trackIndex_ = -1;
    trackId_ = -1;
}

std::shared_ptr<MltMediaFileInfo> XplatAdaptorBase::cachedFileInfo() const
{
    if (fileId_.empty())
        return nullptr;
    return TarvoMediaInfoCache::getInstance().get(fileId_);
}
