// The one thread of a consumer that plays on a thread of its own ("sdl", "sdl_still"): started
// once until it is stopped; a stop ends and joins it (a stop from the thread itself lets it go);
// a thread that ended by itself is joined before the next start.
#ifndef CONSUMER_WORKER_THREAD_H
#define CONSUMER_WORKER_THREAD_H

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ConsumerWorkerThread
{
public:
    ConsumerWorkerThread() = default;
    ~ConsumerWorkerThread() { stop(); }
    ConsumerWorkerThread(const ConsumerWorkerThread &) = delete;
    ConsumerWorkerThread &operator=(const ConsumerWorkerThread &) = delete;

    // Runs prepare, then body on a new thread, unless the thread runs already.
    void start(const std::function<void()> &prepare, std::function<void()> body);
    void stop();
    // Whether the body should go on: started and not stopped (nor ended by the body).
    bool running() const { return running_.load() != 0; }
    // The body ends by itself.
    void end() { running_ = 0; }

private:
    void join();

    std::atomic<int> running_{0};
    std::atomic<int> joined_{1};
    std::thread thread_;
    std::mutex control_; // start and stop
};

#endif
