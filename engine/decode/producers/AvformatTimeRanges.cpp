#include "AvformatTimeRanges.h"

#include "mlt_deque.h"

#include <cstdlib>

std::vector<mlt_speed_range> avformat_time_ranges(producer_avformat self, bool videoForm, int64_t offset)
{
    std::vector<mlt_speed_range> ranges;
    mlt_deque deque = mlt_deque_init();
    mlt_timeremapping_get_time_range_array(self->time_remapping, &self->parent, deque, videoForm, offset);
    for (int i = mlt_deque_count(deque) - 1; i >= 0; --i)
        ranges.push_back(*static_cast<mlt_speed_range*>(mlt_deque_peek(deque, i)));
    while (void* record = mlt_deque_pop_back(deque))
        std::free(record);
    mlt_deque_close(deque);
    return ranges;
}
