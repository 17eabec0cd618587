/*
 * WorkerDropPolicy.h -- the self-adjusting part of the worker-thread delivery: how far from the
 * front of the queue workers start rendering (the process head), and what to do when the
 * reader keeps receiving frames the workers did not reach in time.
 *
 * Workers leave the frames before the process head alone: those are due so soon that
 * rendering them would make them late anyway. A run of rendered frames moves the head towards
 * the front, a run of dropped ones away from it.
 */
#ifndef MLT_INTERNAL_WORKER_DROP_POLICY_H
#define MLT_INTERNAL_WORKER_DROP_POLICY_H

namespace mlt::internal {

class WorkerDropPolicy
{
public:
    enum class Action
    {
        kNone,
        kIncreaseBuffer, // raise the depth to the returned value
        kForceFrame      // hand the frame out as rendered; the reader renders it itself
    };

    struct Decision
    {
        Action action = Action::kNone;
        int depth = 0; // the new depth for kIncreaseBuffer
    };

    // What the reader knows when it takes the oldest frame.
    struct Input
    {
        bool rendered;     // a worker finished the frame
        int threads;       // worker count n
        int depth;         // current queue depth target
        int drop_max;      // dropped frames in a row before intervening
        bool small_buffer; // "buffer" or "prefill" is 1
        double fps;
    };

    // Clears the statistics and puts the process head at the front.
    void reset();
    // Workers may start processing at index threads, after the prefill.
    void setProcessHead(int head);
    int processHead() const;
    int consecutiveDropped() const;
    int consecutiveRendered() const;

    // Accounts for one frame leaving the queue.
    Decision account(const Input &input);

private:
    void countRendered(int threads);
    void countDropped(int threads, int depth);

    int consecutive_dropped_ = 0;
    int consecutive_rendered_ = 0;
    int process_head_ = 0;
};

} // namespace mlt::internal

#endif
