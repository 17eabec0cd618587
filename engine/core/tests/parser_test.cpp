// The service-tree parser: the order in which a tree of a tractor, its multitrack, a playlist,
// cuts, attached filters and a field is reported; skipped children; results.
#include "mlt_field.h"
#include "mlt_filter.h"
#include "mlt_parser.h"
#include "mlt_playlist.h"
#include "mlt_tractor.h"
#include "mlt_transition.h"
#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

Log &logOf(mlt_parser parser)
{
    return *static_cast<Log *>(mlt_properties_get_data(mlt_parser_properties(parser), "log", nullptr));
}

std::string label(mlt_service service)
{
    mlt_properties properties = mlt_service_properties(service);
    const char *name = mlt_properties_get(properties, "test.name");
    return name ? name : mlt_properties_get(properties, "resource");
}

template <const char *Event>
int record(mlt_parser parser, mlt_service service)
{
    logOf(parser).push_back(std::string(Event) + " " + label(service));
    return 0;
}

template <const char *Event>
int recordTrack(mlt_parser parser)
{
    logOf(parser).push_back(Event);
    return 0;
}

constexpr char kStartProducer[] = "+producer";
constexpr char kEndProducer[] = "-producer";
constexpr char kStartPlaylist[] = "+playlist";
constexpr char kEndPlaylist[] = "-playlist";
constexpr char kStartTractor[] = "+tractor";
constexpr char kEndTractor[] = "-tractor";
constexpr char kStartMultitrack[] = "+multitrack";
constexpr char kEndMultitrack[] = "-multitrack";
constexpr char kStartTrack[] = "+track";
constexpr char kEndTrack[] = "-track";
constexpr char kStartFilter[] = "+filter";
constexpr char kEndFilter[] = "-filter";
constexpr char kStartTransition[] = "+transition";
constexpr char kEndTransition[] = "-transition";

mlt_frame passThrough(mlt_filter, mlt_frame frame)
{
    return frame;
}

mlt_filter namedFilter(const char *name)
{
    mlt_filter filter = mlt_filter_new();
    filter->process = passThrough;
    mlt_properties_set(mlt_filter_properties(filter), "test.name", name);
    mlt_properties_set(mlt_filter_properties(filter), "mlt_type", "filter"); // as the factory does
    return filter;
}

void name(mlt_producer producer, const char *text)
{
    mlt_properties_set(mlt_producer_properties(producer), "test.name", text);
}

// tractor T: track 0 a playlist PL of a cut C1 of P1 (P1 carries filter FA) and a blank,
// track 1 the producer P2; the field holds filter FF on track 0 and transition TR (0, 1); the
// tractor carries filter TF.
class Parser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parser = mlt_parser_new();
        ASSERT_NE(parser, nullptr);
        mlt_properties_set_data(mlt_parser_properties(parser), "log", &log, 0, nullptr, nullptr);
        parser->on_start_producer = record<kStartProducer>;
        parser->on_end_producer = record<kEndProducer>;
        parser->on_start_playlist = record<kStartPlaylist>;
        parser->on_end_playlist = record<kEndPlaylist>;
        parser->on_start_tractor = record<kStartTractor>;
        parser->on_end_tractor = record<kEndTractor>;
        parser->on_start_multitrack = record<kStartMultitrack>;
        parser->on_end_multitrack = record<kEndMultitrack>;
        parser->on_start_track = recordTrack<kStartTrack>;
        parser->on_end_track = recordTrack<kEndTrack>;
        parser->on_start_filter = record<kStartFilter>;
        parser->on_end_filter = record<kEndFilter>;
        parser->on_start_transition = record<kStartTransition>;
        parser->on_end_transition = record<kEndTransition>;

        p1 = stamp::make(1, 5000);
        p2 = stamp::make(2, 5000);
        name(stamp::producer(p1), "P1");
        name(stamp::producer(p2), "P2");
        mlt_filter fa = namedFilter("FA");
        mlt_producer_attach(stamp::producer(p1), fa);
        mlt_filter_close(fa);

        playlist = mlt_playlist_init();
        name(mlt_playlist_producer(playlist), "PL");
        mlt_playlist_append_io(playlist, stamp::producer(p1), 0, 999);
        name(mlt_playlist_get_clip(playlist, 0), "C1");
        mlt_playlist_blank(playlist, 99);

        tractor = mlt_tractor_new();
        name(mlt_tractor_producer(tractor), "T");
        mlt_tractor_set_track(tractor, mlt_playlist_producer(playlist), 0);
        mlt_tractor_set_track(tractor, stamp::producer(p2), 1);
        name(mlt_multitrack_producer(mlt_tractor_multitrack(tractor)), "MT");
        mlt_filter ff = namedFilter("FF");
        mlt_field_plant_filter(mlt_tractor_field(tractor), ff, 0);
        mlt_filter_close(ff);
        mlt_transition tr = mlt_transition_new();
        mlt_properties_set(mlt_transition_properties(tr), "test.name", "TR");
        mlt_properties_set(mlt_transition_properties(tr), "mlt_type", "transition");
        mlt_field_plant_transition(mlt_tractor_field(tractor), tr, 0, 1);
        mlt_transition_close(tr);
        mlt_filter tf = namedFilter("TF");
        mlt_producer_attach(mlt_tractor_producer(tractor), tf);
        mlt_filter_close(tf);
    }

    void TearDown() override
    {
        mlt_tractor_close(tractor);
        mlt_playlist_close(playlist);
        mlt_producer_close(stamp::producer(p1));
        mlt_producer_close(stamp::producer(p2));
        mlt_parser_close(parser);
    }

    mlt_parser parser = nullptr;
    Log log;
    stamp::Producer *p1 = nullptr;
    stamp::Producer *p2 = nullptr;
    mlt_playlist playlist = nullptr;
    mlt_tractor tractor = nullptr;
};

TEST_F(Parser, WalksTheWholeTreeInOrder)
{
    EXPECT_EQ(mlt_parser_start(parser, mlt_tractor_service(tractor)), 0);
    const Log expected = {
        "+tractor T",
        "+multitrack MT",
        "+track",
        "+playlist PL",
        "+producer P1", // a cut's parent comes first, with its own filters
        "+filter FA",
        "-filter FA",
        "-producer P1",
        "+producer C1",
        "-producer C1",
        "+producer blank",
        "-producer blank",
        "+producer <producer>",
        "-producer <producer>",
        "-playlist PL",
        "-track",
        "+track",
        "+producer P2",
        "-producer P2",
        "-track",
        "-multitrack MT",
        "+filter FF",
        "-filter FF",
        "+transition TR",
        "-transition TR",
        "+filter TF",
        "-filter TF",
        "-tractor T",
    };
    EXPECT_EQ(log, expected);
}

int stop(mlt_parser parser, mlt_service service)
{
    record<kStartPlaylist>(parser, service);
    return 1;
}

int endWithSeven(mlt_parser parser, mlt_service service)
{
    record<kEndTractor>(parser, service);
    return 7;
}

TEST_F(Parser, StartCallbackCanSkipChildrenButTheEndStillRuns)
{
    parser->on_start_playlist = stop;
    parser->on_end_tractor = endWithSeven;
    EXPECT_EQ(mlt_parser_start(parser, mlt_tractor_service(tractor)), 7);
    const Log head(log.begin(), log.begin() + 6);
    EXPECT_EQ(head, (Log{"+tractor T", "+multitrack MT", "+track", "+playlist PL", "-playlist PL", "-track"}));
    EXPECT_EQ(log.back(), "-tractor T");
}

int invalidResult(mlt_parser, mlt_service)
{
    return 4;
}

int unknownResult(mlt_parser, mlt_service)
{
    return 5;
}

TEST(ParserKinds, InvalidAndUnknownServicesGetTheirSingleCallback)
{
    mlt_parser parser = mlt_parser_new();
    parser->on_invalid = invalidResult;
    parser->on_unknown = unknownResult;
    EXPECT_EQ(mlt_parser_start(parser, nullptr), 4);

    auto service = static_cast<mlt_service>(mlt_zero_alloc(sizeof(struct mlt_service_s)));
    mlt_service_init(service, nullptr);
    EXPECT_EQ(mlt_parser_start(parser, service), 5);
    mlt_properties_set(mlt_service_properties(service), "mlt_type", "consumer");
    EXPECT_EQ(mlt_parser_start(parser, service), 0);
    mlt_service_close(service);

    // Defaults do nothing and go on.
    mlt_parser plain = mlt_parser_new();
    EXPECT_EQ(mlt_parser_start(plain, nullptr), 0);
    EXPECT_EQ(mlt_parser_start(nullptr, nullptr), 0);
    mlt_parser_close(plain);
    mlt_parser_close(parser);
}

} // namespace
