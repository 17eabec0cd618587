#include "ZKFilter.h"
#include "ZKSource.h"

#include "MessageCapture.h"

#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

namespace {

// A producer the engine makes without any media.
std::shared_ptr<Mlt::Producer> bareProducer(ZKProfile &profile)
{
    mlt_producer raw = mlt_producer_new(profile.get_profile());
    auto producer = std::make_shared<Mlt::Producer>(raw);
    mlt_producer_close(raw);
    return producer;
}

class ZKSourceTest : public testing::Test
{
protected:
    void SetUp() override { mlt_factory_init(nullptr); }
    void TearDown() override { mlt_factory_close(); }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(ZKSourceTest, PropertiesAndRangeGoToEveryProducer)
{
    auto main = bareProducer(*profile);
    auto audio = bareProducer(*profile);
    main->set("_length", static_cast<std::int64_t>(5000000000LL));
    main->set("length", 1000);
    audio->set("length", 1000);
    ZKSource source(profile, main, {audio, nullptr});
    source.set("wide", std::int64_t(5000000000LL));
    source.set("ratio", 0.5);
    source.set("text", "t");
    source.set_in_and_out(10, 20);
    for (const auto &producer : {main, audio}) {
        EXPECT_EQ(producer->get_int64("wide"), 5000000000LL);
        EXPECT_DOUBLE_EQ(producer->get_double("ratio"), 0.5);
        EXPECT_STREQ(producer->get("text"), "t");
        EXPECT_EQ(producer->get_int("in"), 10);
        EXPECT_EQ(producer->get_int("out"), 20);
    }
    EXPECT_EQ(source.totalLength(), 5000000000LL);
    source.setOriginalSourcePath(QStringLiteral("/média/clip.mp4"));
    EXPECT_STREQ(main->get("originalPath"), "/média/clip.mp4");
    EXPECT_EQ(audio->get("originalPath"), nullptr);

    mlt_filter raw = mlt_filter_new();
    Mlt::Filter filter(raw);
    mlt_filter_close(raw);
    source.lock();
    EXPECT_EQ(source.attach(filter), 0);
    source.unlock();
}

TEST_F(ZKSourceTest, WithoutMainProducerNothingHappens)
{
    ZKSource source(profile, std::make_shared<Mlt::Producer>());
    testing_support::MessageCapture capture;
    EXPECT_EQ(source.totalLength(), 0);
    EXPECT_EQ(capture.count("getMainProducer() returned nullptr"), 1);
    EXPECT_EQ(source.get_int("x"), 0);
    ZKFilter filter(profile, "none", nullptr);
    EXPECT_EQ(source.attach(filter), -1);
    source.lock();
    source.unlock();
    source.setOriginalSourcePath("p");
}

} // namespace
