// Report events reach the host's callback with their names and values.

#include "mlt_properties.h"
#include "mlt_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received
{
    std::string name;
    mlt_properties info;
    int64_t a, b, c, d;
};

std::vector<Received> received;

int64_t hostListener(const char *name, mlt_properties info, int64_t a, int64_t b, int64_t c, int64_t d)
{
    received.push_back({name ? name : "", info, a, b, c, d});
    return 40 + int64_t(received.size());
}

using InfoOnly = int64_t (*)(mlt_properties);
using WithValues = int64_t (*)(mlt_properties, void *, int64_t, int64_t, int64_t, int64_t);

struct InfoOnlyCase
{
    InfoOnly report;
    const char *name;
};

struct WithValuesCase
{
    WithValues report;
    const char *name;
};

const InfoOnlyCase kInfoOnly[] = {
    {MTReportDecoderEvent, "decoder_event"},
    {MTReportEncoderEvent, "encoder_event"},
    {MTReportMallocEvent, "malloc_event"},
};

const WithValuesCase kWithValues[] = {
    {MTReportProducerEvent, "producer_event"},
    {MTReportFilterEvent, "filter_event"},
    {MTReportTransitionEvent, "transition_event"},
    {MTReportVirtualFlightEvent, "virtual_flight_event"},
};

class ReportEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        received.clear();
        info_ = mlt_properties_new();
        mlt_properties_set(info_, "free_disk_space", "1024.5");
        mlt_properties_set_int(info_, "AppUsedMemory", 310);
    }
    void TearDown() override
    {
        SetReportEventPtr(nullptr);
        mlt_properties_close(info_);
    }

    mlt_properties info_ = nullptr;
};

TEST_F(ReportEvents, EveryReportReturnsZeroWithoutACallback)
{
    SetReportEventPtr(nullptr);
    EXPECT_EQ(MTReportEvent("custom", info_, 1, 2, 3, 4), 0);
    for (const InfoOnlyCase &entry : kInfoOnly)
        EXPECT_EQ(entry.report(info_), 0) << entry.name;
    for (const WithValuesCase &entry : kWithValues)
        EXPECT_EQ(entry.report(info_, info_, 1, 2, 3, 4), 0) << entry.name;
}

TEST_F(ReportEvents, HostListenerReceivesEachEventWithItsNameAndInfo)
{
    SetReportEventPtr(hostListener);
    EXPECT_EQ(MTReportEvent("custom", info_, 1, 2, 3, 4), 41);
    for (const InfoOnlyCase &entry : kInfoOnly)
        entry.report(info_);
    for (const WithValuesCase &entry : kWithValues)
        entry.report(info_, reinterpret_cast<void *>(0x1234), 5, -6, 7, INT64_MAX);

    ASSERT_EQ(received.size(), 1 + std::size(kInfoOnly) + std::size(kWithValues));
    EXPECT_EQ(received[0].name, "custom");
    EXPECT_EQ(received[0].d, 4);
    for (size_t i = 0; i < std::size(kInfoOnly); ++i) {
        const Received &event = received[1 + i];
        EXPECT_EQ(event.name, kInfoOnly[i].name);
        EXPECT_EQ(event.info, info_);
        EXPECT_EQ(event.a | event.b | event.c | event.d, 0) << event.name;
    }
    for (size_t i = 0; i < std::size(kWithValues); ++i) {
        const Received &event = received[1 + std::size(kInfoOnly) + i];
        EXPECT_EQ(event.name, kWithValues[i].name);
        EXPECT_EQ(event.info, info_);
        EXPECT_EQ(event.a, 5);
        EXPECT_EQ(event.b, -6);
        EXPECT_EQ(event.c, 7);
        EXPECT_EQ(event.d, INT64_MAX);
    }
    EXPECT_EQ(mlt_properties_get_int(received.back().info, "AppUsedMemory"), 310);
}

TEST_F(ReportEvents, RemovingTheCallbackStopsDelivery)
{
    SetReportEventPtr(hostListener);
    EXPECT_EQ(MTReportEncoderEvent(info_), 41);
    SetReportEventPtr(nullptr);
    EXPECT_EQ(MTReportEncoderEvent(info_), 0);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
