// The engine set-up shared by the wrapper tests: a factory whose repository knows a few plain
// services, and a record of every id and argument the factory was asked for.
#ifndef WRAPPERS_TEST_SUPPORT_H
#define WRAPPERS_TEST_SUPPORT_H

#include "mlt_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wrappers_test {

// One creation as the factory saw it.
struct Request
{
    std::optional<std::string> id;
    std::optional<std::string> argument;
    bool created = false;
};

// Registered services: producers "wrap_producer" (resource = argument) and "wrap_tractor"
// (a tractor), filters "wrap_filter" and "lumo.blur", transition "wrap_transition", consumers
// "null" and "wrap_consumer". Every service keeps its argument under "test.argument".
// "MLT_PRODUCER" is "wrap_producer" and "MLT_CONSUMER" is "wrap_consumer".
class WrapperTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The last creation the factory was asked for.
    const Request &lastRequest() const { return last_; }
    int requestCount() const { return requests_; }

    // The references held on an object's bag.
    static int refs(void *object);

private:
    static void onCreated(mlt_properties owner, WrapperTest *self, const char *id, const void *input,
                          void *created);
    void record(const char *id, const void *input, void *created);

    Request last_;
    int requests_ = 0;
};

} // namespace wrappers_test

#endif
