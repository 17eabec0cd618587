/*
 * Slowfast.h -- a speed map owned by a C++ producer.
 *
 * Each method forwards to the mlt_slowfast function of the same name; positions are ticks.
 */
#ifndef SLOWFAST_H
#define SLOWFAST_H

#include "mlt_slowfast.h"

#include <cstdint>

class Slowfast
{
public:
    Slowfast();
    ~Slowfast();
    Slowfast(const Slowfast &) = delete;
    Slowfast &operator=(const Slowfast &) = delete;

    int reset_speed(mlt_producer_s *producer);
    int clear();
    int get_time_range_array(mlt_producer_s *producer, mlt_deque_s *ranges, bool from_zero, int64_t offset);
    // Both conversions round to the nearest tick.
    int64_t get_original_position(int64_t slowfast_position);
    int64_t get_slowfast_position(int64_t original_position);
    double get_speed_at_original_position(int64_t position);
    double get_speed_at_slowfast_position(int64_t position);
    void print();

private:
    mlt_slowfast map;
};

#endif
