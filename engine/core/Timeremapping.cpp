/*
 * Timeremapping.cpp -- the owning wrapper of a time remapping.
 */
#include "Timeremapping.h"

Timeremapping::Timeremapping() : remapping(mlt_timeremapping_new())
{
}

Timeremapping::~Timeremapping()
{
    mlt_timeremapping_close(remapping);
}

int Timeremapping::reset_remapping(mlt_producer_s *producer)
{
    return mlt_timeremapping_reset_remapping(remapping, producer);
}

int Timeremapping::reset_speed(mlt_producer_s *producer)
{
    return mlt_timeremapping_reset_speed(remapping, producer);
}

int64_t Timeremapping::get_original_position(int64_t remapped_position)
{
    return mlt_timeremapping_get_original_position(remapping, remapped_position);
}

int64_t Timeremapping::get_remapping_position(int64_t original_position)
{
    return mlt_timeremapping_get_remapping_position(remapping, original_position);
}

double Timeremapping::get_speed_at_original_position(int64_t position)
{
    return mlt_timeremapping_get_speed_at_original_position(remapping, position);
}

double Timeremapping::get_speed_at_remapping_position(int64_t position)
{
    return mlt_timeremapping_get_speed_at_remapping_position(remapping, position);
}

int Timeremapping::get_segment_id_at_original_position(int64_t position)
{
    return mlt_timeremapping_get_segment_id_at_original_position(remapping, position);
}

int Timeremapping::get_segment_id_at_remapping_position(int64_t position)
{
    return mlt_timeremapping_get_segment_id_at_remapping_position(remapping, position);
}

int Timeremapping::get_segment_index_at_original_position(int64_t position)
{
    return mlt_timeremapping_get_segment_index_at_original_position(remapping, position);
}

int Timeremapping::get_segment_index_at_remapping_position(int64_t position)
{
    return mlt_timeremapping_get_segment_index_at_remapping_position(remapping, position);
}

int Timeremapping::get_time_range_array(mlt_producer_s *producer, mlt_deque_s *ranges, bool from_zero,
                                        int64_t offset)
{
    return mlt_timeremapping_get_time_range_array(remapping, producer, ranges, from_zero, offset);
}

int Timeremapping::get_remapped_segment_range_at_index(int index, int64_t *start, int64_t *end)
{
    return mlt_timeremapping_get_remapped_segment_range_at_index(remapping, index, start, end);
}

int Timeremapping::get_error()
{
    return mlt_timeremapping_get_error(remapping);
}

void Timeremapping::print()
{
    if (!remapping)
        return;
    mlt_timesegment_print(remapping->timesegment);
    mlt_slowfast_print(remapping->slowfast);
}
