#include "TarvoFrameTime.h"

#include "TarvoFrameBase.h"

namespace tarvo {

int32_t frameMeetTimeRequirement(TarvoRational target, TarvoRational tolerance,
                                 const std::shared_ptr<TarvoFrameBase> &frame)
{
    const TarvoRational timeBase = frame->getTimeBase();
    const TarvoRational low = tarvo_rational_sub(target, tolerance);
    const TarvoRational high = tarvo_rational_add(target, tolerance);
    const int64_t lowTs = tarvo_rescale_q2i(low, timeBase, TarvoRoundDown);
    const int64_t highTs = tarvo_rescale_q2i(high, timeBase, TarvoRoundDown);
    const int64_t pts = frame->getPtsInStreamTimeBase();
    if (pts > highTs)
        return 1;
    if (pts + frame->getDurationInStreamTimeBase() <= lowTs)
        return -1;
    return 0;
}

} // namespace tarvo
