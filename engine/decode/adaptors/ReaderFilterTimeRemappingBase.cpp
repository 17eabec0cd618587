#include "ReaderFilterTimeRemappingBase.h"

#include "DefaultFrameUtil.h"
#include "ReaderFilterBase.h"
#include "TimeremappingProperty.h"

#include "Timeremapping.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_service.h"

ReaderFilterTimeRemappingBase::ReaderFilterTimeRemappingBase(tarvo::Bundle* config,
                                                             const std::shared_ptr<ReaderFilterBase>& source,
                                                             const std::shared_ptr<DefaultFrameUtil>& util,
                                                             mlt_producer producer)
    : source_(source),
      defaultFrameUtil_(util),
      producer_(producer),
      producerProperties_(mlt_producer_properties(producer)),
      profile_(mlt_service_profile(mlt_producer_service(producer))),
      profileProperties_(mlt_profile_properties(profile_)),
      config_(config)
{
    timeRemapping_ = TimeremappingProperty::get(producerProperties_);
}

ReaderFilterTimeRemappingBase::~ReaderFilterTimeRemappingBase() = default;

TarvoRational ReaderFilterTimeRemappingBase::sourceTime(int64_t position, int32_t* segmentIndex) const
{
    const int64_t source =
        TimeremappingProperty::sourcePosition(producerProperties_, timeRemapping_.get(), position, segmentIndex);
    return TarvoRational{source, kTicksPerSecond};
}
