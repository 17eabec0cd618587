/*
 * Timeremapping.h -- a time remapping owned by a C++ producer, with the recursive mutex the
 * producer holds across a rebuild and across frame-time queries.
 *
 * The methods forward to the mlt_timeremapping functions of the same name and take no lock
 * themselves: lock the object (it is BasicLockable) around any sequence that must see one
 * consistent state.
 */
#ifndef TIMEREMAPPING_H
#define TIMEREMAPPING_H

#include "mlt_timeremapping.h"

#include <cstdint>
#include <mutex>

class Timeremapping
{
public:
    Timeremapping();
    ~Timeremapping();
    Timeremapping(const Timeremapping &) = delete;
    Timeremapping &operator=(const Timeremapping &) = delete;

    void lock() { mutex.lock(); }
    bool try_lock() { return mutex.try_lock(); }
    void unlock() { mutex.unlock(); }

    int reset_remapping(mlt_producer_s *producer);
    int reset_speed(mlt_producer_s *producer);
    int64_t get_original_position(int64_t remapped_position);
    int64_t get_remapping_position(int64_t original_position);
    double get_speed_at_original_position(int64_t position);
    double get_speed_at_remapping_position(int64_t position);
    int get_segment_id_at_original_position(int64_t position);
    int get_segment_id_at_remapping_position(int64_t position);
    int get_segment_index_at_original_position(int64_t position);
    int get_segment_index_at_remapping_position(int64_t position);
    int get_time_range_array(mlt_producer_s *producer, mlt_deque_s *ranges, bool from_zero, int64_t offset);
    int get_remapped_segment_range_at_index(int index, int64_t *start, int64_t *end);
    int get_error();
    // Logs the segments, then the speed map's points.
    void print();

private:
    std::recursive_mutex mutex;
    mlt_timeremapping remapping;
};

#endif
