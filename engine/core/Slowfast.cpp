/*
 * Slowfast.cpp -- the owning wrapper of a speed map.
 */
#include "Slowfast.h"

#include "internal/Ticks.h"

using mlt::internal::roundTicks;

Slowfast::Slowfast() : map(mlt_slowfast_new())
{
}

Slowfast::~Slowfast()
{
    mlt_slowfast_close(map);
}

int Slowfast::reset_speed(mlt_producer_s *producer)
{
    return mlt_slowfast_reset_speed(map, producer);
}

int Slowfast::clear()
{
    return mlt_slowfast_clear(map);
}

int Slowfast::get_time_range_array(mlt_producer_s *producer, mlt_deque_s *ranges, bool from_zero, int64_t offset)
{
    return mlt_slowfast_get_time_range_array(map, producer, ranges, from_zero, offset);
}

int64_t Slowfast::get_original_position(int64_t slowfast_position)
{
    return roundTicks(mlt_slowfast_get_original_position(map, static_cast<double>(slowfast_position)));
}

int64_t Slowfast::get_slowfast_position(int64_t original_position)
{
    return roundTicks(mlt_slowfast_get_slowfast_position(map, static_cast<double>(original_position)));
}

double Slowfast::get_speed_at_original_position(int64_t position)
{
    return mlt_slowfast_get_speed_at_original_position(map, position);
}

double Slowfast::get_speed_at_slowfast_position(int64_t position)
{
    return mlt_slowfast_get_speed_at_slowfast_position(map, position);
}

void Slowfast::print()
{
    mlt_slowfast_print(map);
}
