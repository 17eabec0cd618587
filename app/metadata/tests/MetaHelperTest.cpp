// The metadata check over engine producers: the samples the engine's file producers store for
// a camera clip are what makes a clip's metadata usable.
#include "MetaHelper.h"

#include "mlt_factory.h"
#include "mlt_producer.h"
#include "wrappers/MltProducer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Samples = std::shared_ptr<std::vector<std::string>>;

void dropSamples(void *holder)
{
    delete static_cast<Samples *>(holder);
}

class MetaHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mlt_factory_init(nullptr);
        mlt_producer raw = mlt_producer_new(nullptr);
        producer = std::make_unique<Mlt::Producer>(raw);
        mlt_producer_close(raw);
    }
    void TearDown() override
    {
        producer.reset();
        mlt_factory_close();
    }

    void storeSamples(std::vector<std::string> samples)
    {
        producer->set("frame_metadata_check_valid", new Samples(std::make_shared<std::vector<std::string>>(samples)), 0,
                      dropSamples);
    }

    std::unique_ptr<Mlt::Producer> producer;
};

TEST_F(MetaHelperTest, SamplesOnTheProducerMakeTheMetadataUsable)
{
    storeSamples({std::string("\x0a\x04qelt", 6)});
    EXPECT_EQ(MetaHelper::fetchMetadata(producer.get(), nullptr), 0);
    EXPECT_EQ(MetaHelper::getErrorInfo(producer.get()), "");
}

TEST_F(MetaHelperTest, MissingSamplesAreAFailureWithItsReason)
{
    EXPECT_EQ(MetaHelper::getErrorInfo(producer.get()), "");
    EXPECT_EQ(MetaHelper::fetchMetadata(producer.get(), nullptr), -1);
    EXPECT_EQ(MetaHelper::getErrorInfo(producer.get()), "producer缺失metadata");
    EXPECT_EQ(MetaHelper::getErrorInfo(producer->get_producer()), "producer缺失metadata");
    storeSamples({});
    producer->set("metadata_error_info", static_cast<const char *>(nullptr));
    EXPECT_EQ(MetaHelper::fetchMetadata(producer.get(), nullptr), -1);
    EXPECT_EQ(MetaHelper::getErrorInfo(producer.get()), "producer缺失metadata");
}

TEST_F(MetaHelperTest, NoProducerIsAFailure)
{
    Mlt::Producer empty;
    EXPECT_EQ(MetaHelper::fetchMetadata(nullptr, nullptr), -1);
    EXPECT_EQ(MetaHelper::fetchMetadata(&empty, nullptr), -1);
    EXPECT_EQ(MetaHelper::getErrorInfo(static_cast<Mlt::Producer *>(nullptr)), "producer is nullptr");
    EXPECT_EQ(MetaHelper::getErrorInfo(&empty), "producer is nullptr");
    EXPECT_EQ(MetaHelper::getErrorInfo(static_cast<mlt_producer>(nullptr)), "producer is nullptr");
}

} // namespace
