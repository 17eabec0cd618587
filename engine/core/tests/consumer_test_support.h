// Small producers and a driven consumer for the consumer tests: a source whose frames record
// how they were rendered, a concrete consumer whose running state the test controls, and
// waits on engine events without timeouts.
#ifndef CONSUMER_TEST_SUPPORT_H
#define CONSUMER_TEST_SUPPORT_H

#include "mlt_consumer.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace consumer_test {

// Ticks per frame of the test profiles (30 frames per second).
constexpr mlt_position kStep = 1000;

// A profile of w x h at 30000/den.
mlt_profile makeProfile(int width = 32, int height = 18, int den = static_cast<int>(kStep));

// A producer of `frames` frames (window 0 .. (frames - 1) * kStep) with the end rule eof.
// Each frame carries an image and an audio function that record on the frame what they were
// asked for: "requested_format", "hints", "image_calls", "requested_audio_format",
// "requested_samples".
struct Source
{
    struct mlt_producer_s producer;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<mlt_position> produced; // positions in the order they were made
    int gate_at = -1;                   // production of this frame index waits for open()
    bool gate_open = false;
    bool gate_reached = false;
    std::vector<std::pair<const void *, int>> notifications; // chain notifications seen

    // Waits until count frames were made.
    void waitProduced(size_t count);
    size_t producedCount();
    mlt_position lastProduced();
    // Lets the gated frame through.
    void open();
    // Waits until production arrived at the gate.
    void waitAtGate();
    // Blocks on the gate; returns after open().
    void passGate(int index);
};

mlt_producer newSource(mlt_profile profile, int frames, int eof);
Source *sourceOf(mlt_producer producer);
// Registers newSource (100 frames, eof 0) as producer id "consumer_test_source", reading
// "meta.media.*" facts from the resource text "WxH@den".
void registerSource(const char *id);

// A concrete consumer whose running state the hooks keep; stop runs on_stop (e.g. to join the
// test's reader thread, as a concrete consumer joins its own).
struct Driven
{
    struct mlt_consumer_s consumer;
    std::atomic<int> running{0};
    std::atomic<int> starts{0};
    std::function<void()> on_stop;
};

mlt_consumer newDriven(mlt_profile profile);
Driven *drivenOf(mlt_consumer consumer);

// Counts named events of an object; listens to the names given.
class EventCounter
{
public:
    EventCounter(mlt_properties owner, const std::vector<std::string> &names);
    ~EventCounter();
    int count(const std::string &name);
    // Frames handed to the frame events, by event name, in order of the fires.
    std::vector<mlt_position> positions(const std::string &name);
    // Waits until name fired at least times times.
    void waitFor(const std::string &name, int times);

private:
    struct Entry;
    static void onEvent(mlt_properties owner, Entry *entry, void *argument);

    mlt_properties owner_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::vector<mlt_position>> positions_;
};

// Waits for an int property of a bag to reach a value, through "property-changed".
class PropertyWaiter
{
public:
    PropertyWaiter(mlt_properties owner, const char *name, int value);
    ~PropertyWaiter();
    void wait();

private:
    static void onChanged(mlt_properties owner, PropertyWaiter *self, const char *name);

    mlt_properties owner_;
    std::string name_;
    int value_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool reached_ = false;
};

// Sets up the engine (factory, pool) for one test and closes it afterwards.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace consumer_test

#endif
