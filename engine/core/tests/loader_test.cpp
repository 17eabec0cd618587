// The loader: which producer it creates for a resource (prefix form, file-name table, the
// resource as an id), the profile check, the normalising and conversion filters it attaches,
// and the variant ids. Every producer and filter it may ask for is a recording stand-in
// registered in the repository for the test.
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_repository.h"
#include "producer_loader.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every producer id of the file table that exists in the engine, plus prefix-form ids.
const char *const kProducerIds[] = {"photos", "pixbuf", "dng",    "text",    "json",   "marker",
                                    "camera", "stream", "audiofile", "remote_avasset", "https", "http",
                                    "avasset", "movatom", "tps",   "C",       "mystery", "consumer"};

// The normalising filters the engine registers.
const std::vector<std::string> kEngineFilters = {"lumo.normalize", "lumo.blend",    "lumo.colorspace_conversion",
                                                 "audiochannels",  "resample",      "audioconvert"};

// Every filter id any normaliser table or the conversion step names.
const std::vector<std::string> kEveryFilter = {
    "lumo.normalize", "lumo.blend",    "lumo.convert",  "lumo.colorspace_conversion", "audiochannels",
    "resample",       "avresample",    "data_feed",     "crop",                       "swscale",
    "gtkrescale",     "rescale",       "rotate",        "resize",                     "movit.texture",
    "lumo.transform", "movit.resample", "movit.rotate", "avcolor_space",              "imageconvert",
    "audioconvert"};

constexpr int kMediaWidth = 640;

std::vector<std::string> g_created;    // "id=argument" per producer init call, in order
std::set<std::string> g_refused;       // producer ids whose init gives null
std::string g_markingProducer;         // the producer id that sets g_mark on its producer
std::string g_mark;
void (*g_photosChangesProfile)(mlt_profile) = nullptr;

void *recordingProducer(mlt_profile profile, mlt_service_type, const char *id, const void *argument)
{
    const auto text = static_cast<const char *>(argument);
    g_created.push_back(std::string(id) + "=" + (text ? text : "(null)"));
    if (g_refused.count(id))
        return nullptr;
    if (g_photosChangesProfile && std::string(id) == "photos")
        g_photosChangesProfile(profile);
    mlt_producer producer = mlt_producer_new(profile);
    mlt_properties_set_int(mlt_producer_properties(producer), "meta.media.width", kMediaWidth);
    if (g_markingProducer == id)
        mlt_properties_set_int(mlt_producer_properties(producer), g_mark.c_str(), 1);
    return producer;
}

bool takesWidth(const std::string &id)
{
    return id.rfind("swscale", 0) == 0 || id.rfind("avcolo", 0) == 0;
}

// Keeps its argument as the filter's "recorded" so that the attached list can show it.
void *recordingFilter(mlt_profile, mlt_service_type, const char *id, const void *argument)
{
    mlt_filter filter = mlt_filter_new();
    std::string recorded;
    if (argument)
        recorded = takesWidth(id) ? std::to_string(*static_cast<const int *>(argument))
                                  : static_cast<const char *>(argument);
    mlt_properties_set(mlt_filter_properties(filter), "recorded", recorded.c_str());
    return filter;
}

std::string joined(const std::vector<std::string> &items)
{
    std::ostringstream text;
    for (const std::string &item : items)
        text << item << ' ';
    return text.str();
}

class LoaderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mlt_factory_close();
        repository_ = mlt_factory_init(nullptr);
        for (const char *id : kProducerIds)
            registerProducer(id);
        profile_ = mlt_profile_new();
        profile_->width = 1920;
        profile_->height = 1080;
        g_created.clear();
        g_refused.clear();
        g_markingProducer.clear();
        g_photosChangesProfile = nullptr;
    }

    void TearDown() override
    {
        mlt_producer_close(result_);
        result_ = nullptr;
        mlt_profile_close(profile_);
        profile_ = nullptr;
        mlt_factory_close();
    }

    void registerProducer(const char *id)
    {
        mlt_repository_register(repository_, mlt_service_producer_type, id, recordingProducer);
    }

    void registerFilters(const std::vector<std::string> &ids)
    {
        for (const std::string &id : ids)
            mlt_repository_register(repository_, mlt_service_filter_type, id.c_str(), recordingFilter);
    }

    mlt_producer load(const char *id, const char *resource)
    {
        mlt_producer_close(result_);
        result_ = static_cast<mlt_producer>(producer_loader_init(profile_, mlt_service_producer_type, id, resource));
        return result_;
    }

    // The attached filters as "id" or "id:argument"; every one must carry the loader's mark.
    std::vector<std::string> attached() const
    {
        std::vector<std::string> ids;
        for (int index = 0; mlt_filter filter = mlt_producer_filter(result_, index); ++index) {
            mlt_properties properties = mlt_filter_properties(filter);
            EXPECT_EQ(mlt_properties_get_int(properties, "_loader"), 1);
            std::string id = mlt_properties_get(properties, "mlt_service");
            const char *argument = mlt_properties_get(properties, "recorded");
            ids.push_back(argument && *argument ? id + ":" + argument : id);
        }
        return ids;
    }

    std::string serviceOf(mlt_producer producer) const
    {
        const char *service = mlt_properties_get(mlt_producer_properties(producer), "mlt_service");
        return service ? service : "(none)";
    }

    mlt_repository repository_ = nullptr;
    mlt_profile profile_ = nullptr;
    mlt_producer result_ = nullptr;
};

// ---- Choosing the producer -----------------------------------------------------------------

struct ChoiceCase
{
    const char *resource;
    std::set<std::string> refused;
    std::vector<std::string> calls; // the producer init calls, in order
    bool produced;                  // the last call's producer is the result
};

const ChoiceCase kChoices[] = {
    // Names without a specific entry go to the catch-all.
    {"/x/clip.mp4", {}, {"photos=/x/clip.mp4"}, true},
    // Matching is on the lower-cased name; the producer gets the resource unchanged.
    {"/x/track.WAV", {}, {"audiofile=/x/track.WAV"}, true},
    {"/X/A.JPG", {}, {"pixbuf=/X/A.JPG"}, true},
    {"/x/track.wav?from=1", {}, {"audiofile=/x/track.wav?from=1"}, true},
    {"file:///x/track.wav", {}, {"audiofile=file:///x/track.wav"}, true},
    {"/x/a.json", {}, {"json=/x/a.json"}, true},
    {"/x/a.text", {}, {"text=/x/a.text"}, true},
    {"/x/a.mark", {}, {"marker=/x/a.mark"}, true},
    {"/x/a.dv", {}, {"camera=/x/a.dv"}, true},
    {"/x/a.264", {}, {"stream=/x/a.264"}, true},
    {"/x/a.remote", {}, {"remote_avasset=/x/a.remote"}, true},
    {"/x/a.gif", {}, {"pixbuf=/x/a.gif"}, true},
    // An id nobody registered ("xml") gives way to the next matching pattern.
    {"/x/a.xml", {}, {"photos=/x/a.xml"}, true},
    // The catch-all stands before "*.tif": photos is asked first.
    {"/x/shot.tif", {}, {"photos=/x/shot.tif"}, true},
    {"/x/shot.tif", {"photos"}, {"photos=/x/shot.tif", "pixbuf=/x/shot.tif"}, true},
    {"/x/raw.DNG", {"dng"}, {"dng=/x/raw.DNG", "pixbuf=/x/raw.DNG"}, true},
    // A sequence folder matches "*/001" and then the catch-all, both photos.
    {"/x/seq/001", {"photos"}, {"photos=/x/seq/001", "photos=/x/seq/001"}, false},
    // Prefix form: the producer named before the colon gets the rest...
    {"avasset:/x/clip.mp4", {}, {"avasset=/x/clip.mp4"}, true},
    {"tps:/x/clip.mp4", {}, {"tps=/x/clip.mp4"}, true},
    // ...except web and movatom schemes longer than three letters, which keep the whole text.
    {"https://host/v.mp4", {}, {"https=https://host/v.mp4"}, true},
    {"http://host/v.mp4", {}, {"http=http://host/v.mp4"}, true},
    {"movatom:/x/v.mov", {}, {"movatom=movatom:/x/v.mov"}, true},
    // A prefix producer that fails leaves the resource to the file table.
    {"avasset:/x/clip.mp4", {"avasset"}, {"avasset=/x/clip.mp4", "photos=avasset:/x/clip.mp4"}, true},
    // A drive letter is no prefix.
    {"C:/x.mp4", {}, {"photos=C:/x.mp4"}, true},
    // Last resort: the resource itself as a producer id, without argument.
    {"mystery", {"photos"}, {"photos=mystery", "mystery=(null)"}, true},
    {"/x/clip.mp4", {"photos"}, {"photos=/x/clip.mp4"}, false},
};

TEST_F(LoaderTest, ChoosesTheProducerByPrefixThenFileNameThenResourceId)
{
    for (const ChoiceCase &c : kChoices) {
        SCOPED_TRACE(c.resource);
        g_created.clear();
        g_refused = c.refused;
        mlt_producer producer = load("loader", c.resource);
        EXPECT_EQ(joined(g_created), joined(c.calls));
        ASSERT_EQ(producer != nullptr, c.produced);
        if (producer) {
            const std::string &last = c.calls.back();
            EXPECT_EQ(serviceOf(producer), last.substr(0, last.find('=')));
        }
    }
}

TEST_F(LoaderTest, NullResourceGivesNullWithoutAskingAnyProducer)
{
    EXPECT_EQ(load("loader", nullptr), nullptr);
    EXPECT_TRUE(g_created.empty());
}

TEST_F(LoaderTest, CreatedThroughTheFactoryKeepsTheChosenServiceName)
{
    mlt_repository_register(repository_, mlt_service_producer_type, "loader", producer_loader_init);
    result_ = mlt_factory_producer(profile_, "loader", "/x/a.jpg");
    ASSERT_NE(result_, nullptr);
    EXPECT_EQ(serviceOf(result_), "pixbuf");
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(result_), "_mlt_service_hidden"), 1);
}

TEST_F(LoaderTest, TablesAreBuiltAgainAfterTheFactoryRestarts)
{
    ASSERT_NE(load("loader", "/x/a.jpg"), nullptr);
    mlt_producer_close(result_);
    result_ = nullptr;
    mlt_factory_close();
    repository_ = mlt_factory_init(nullptr);
    registerProducer("pixbuf");
    registerFilters(kEngineFilters);
    ASSERT_NE(load("loader", "/x/a.jpg"), nullptr);
    EXPECT_EQ(serviceOf(result_), "pixbuf");
    EXPECT_EQ(attached().size(), kEngineFilters.size());
}

// ---- Variant ids ---------------------------------------------------------------------------

struct VariantCase
{
    const char *loaderId;
    const char *catchAll;
};

const VariantCase kVariants[] = {
    {"loader_mediaplayer", "android_mediaplayer"},
    {"loader_android_mediacodec_uri", "android_mediacodec_uri"},
    {"loader_android_bitmap_uri", "android_bitmap_uri"},
    {"loader_stream_mediacodec", "android_stream_mediacodec"},
    {"loader_color", "movit.colour"},
    {"loader_android_camera", "android_camera"},
    {"loader_android_panorama_uri", "android_panorama_uri"},
    {"loader_android_panorama", "android_panorama"},
    {"loader_android_dorevodev", "android_dorevodev"},
};

TEST_F(LoaderTest, VariantIdsReplaceTheCatchAllForTheirOwnCallOnly)
{
    for (const VariantCase &variant : kVariants) {
        SCOPED_TRACE(variant.loaderId);
        registerProducer(variant.catchAll);
        ASSERT_NE(load(variant.loaderId, "/x/clip.mp4"), nullptr);
        EXPECT_EQ(serviceOf(result_), variant.catchAll);
        // Specific patterns are unchanged for the variant.
        ASSERT_NE(load(variant.loaderId, "/x/a.jpg"), nullptr);
        EXPECT_EQ(serviceOf(result_), "pixbuf");
        // A later plain call still finds the catch-all's own producer.
        ASSERT_NE(load("loader", "/x/clip.mp4"), nullptr);
        EXPECT_EQ(serviceOf(result_), "photos");
    }
}

TEST_F(LoaderTest, VariantWhoseProducerIsMissingFindsNothingForPlainFiles)
{
    EXPECT_EQ(load("loader_color", "/x/clip.mp4"), nullptr);
    EXPECT_EQ(joined(g_created), "");
    ASSERT_NE(load("loader", "/x/clip.mp4"), nullptr);
    EXPECT_EQ(serviceOf(result_), "photos");
}

// ---- Profile check -------------------------------------------------------------------------

struct ProfileCase
{
    const char *name;
    int isExplicit;
    void (*change)(mlt_profile);
    bool consumerRegistered;
    const char *expectedService; // null: no producer
    int expectedWidth;
    int expectedColorspace;
    int expectedRateDen;
};

void widen(mlt_profile profile)
{
    profile->width = 3840;
    profile->frame_rate_den = 500; // put back together with the picture
}
void recolour(mlt_profile profile)
{
    profile->colorspace = MLT_COLORSPACE_BT2020_HLG;
}
void retime(mlt_profile profile)
{
    profile->frame_rate_den = 500;
}

const ProfileCase kProfileCases[] = {
    {"explicit profile, picture changed", 1, widen, true, "consumer", 1920, MLT_COLORSPACE_BT709, 1000},
    {"explicit profile, colour space changed", 1, recolour, true, "consumer", 1920, MLT_COLORSPACE_BT2020_HLG, 1000},
    {"explicit profile, only the rate changed", 1, retime, true, "photos", 1920, MLT_COLORSPACE_BT709, 500},
    {"profile not explicit", 0, widen, true, "photos", 3840, MLT_COLORSPACE_BT709, 500},
    {"no consumer producer", 1, widen, false, nullptr, 1920, MLT_COLORSPACE_BT709, 1000},
};

TEST_F(LoaderTest, ProducerThatChangesAnExplicitProfileIsReplacedByTheConsumerProducer)
{
    for (const ProfileCase &c : kProfileCases) {
        SCOPED_TRACE(c.name);
        profile_->is_explicit = c.isExplicit;
        profile_->width = 1920;
        profile_->colorspace = MLT_COLORSPACE_BT709;
        profile_->frame_rate_den = 1000;
        g_photosChangesProfile = c.change;
        g_refused.clear();
        if (!c.consumerRegistered)
            g_refused.insert("consumer");
        g_created.clear();
        mlt_producer producer = load("loader", "/x/clip.mp4");
        ASSERT_EQ(producer != nullptr, c.expectedService != nullptr);
        if (producer) {
            EXPECT_EQ(serviceOf(producer), c.expectedService);
            EXPECT_EQ(g_created.back(), std::string(c.expectedService) + "=/x/clip.mp4");
        }
        EXPECT_EQ(profile_->width, c.expectedWidth);
        EXPECT_EQ(profile_->colorspace, c.expectedColorspace);
        EXPECT_EQ(profile_->frame_rate_den, c.expectedRateDen);
    }
}

// ---- Normalising and conversion filters ----------------------------------------------------

struct NormaliserCase
{
    const char *loaderId;
    const char *resource;
    const std::vector<std::string> *registered;
    std::vector<std::string> expected;
    int normalised; // "loader_normalised" afterwards
};

const std::vector<std::string> kNoFilters;
const std::vector<std::string> kConvertersOnly = {"imageconvert", "audioconvert"};
const std::vector<std::string> kLumoConvertAndImageConvert = {"lumo.convert", "imageconvert"};
const std::vector<std::string> kSecondResampler = {"avresample"};

const NormaliserCase kNormaliserCases[] = {
    // The engine's own filters: missing ids are skipped.
    {"loader", "/x/a.jpg", &kEngineFilters,
     {"lumo.normalize", "lumo.blend", "lumo.colorspace_conversion", "audiochannels", "resample", "audioconvert"}, 1},
    // Every id registered: the whole default table, then the converters.
    {"loader", "/x/a.jpg", &kEveryFilter,
     {"lumo.normalize", "lumo.blend", "lumo.convert", "lumo.colorspace_conversion", "audiochannels", "resample",
      "data_feed:attr_check", "lumo.convert", "avcolor_space:640", "audioconvert"},
     1},
    // CPU table; the scaler gets the picture width; no "lumo.convert".
    {"loader_cpu", "/x/a.jpg", &kEveryFilter,
     {"crop:1", "swscale:640", "rotate", "resize", "audiochannels", "resample", "data_feed:attr_check",
      "avcolor_space:640", "audioconvert"},
     1},
    {"loader", "loader_cpu:/x/a.jpg", &kEveryFilter,
     {"crop:1", "swscale:640", "rotate", "resize", "audiochannels", "resample", "data_feed:attr_check",
      "avcolor_space:640", "audioconvert"},
     1},
    {"loader_mediaplayer", "/x/a.jpg", &kEveryFilter,
     {"movit.texture:1", "lumo.transform", "movit.resample", "movit.rotate", "lumo.convert", "avcolor_space:640",
      "audioconvert"},
     1},
    {"loader", "loader_mediaplayer:/x/a.jpg", &kEveryFilter,
     {"movit.texture:1", "lumo.transform", "movit.resample", "movit.rotate", "lumo.convert", "avcolor_space:640",
      "audioconvert"},
     1},
    {"loader_stream_mediacodec", "/x/a.jpg", &kEveryFilter,
     {"lumo.normalize", "data_feed:attr_check", "lumo.convert", "avcolor_space:640", "audioconvert"}, 1},
    // No normalisers, converters all the same.
    {"abnormal", "/x/a.jpg", &kEveryFilter, {"lumo.convert", "avcolor_space:640", "audioconvert"}, 0},
    {"loader", "abnormal:/x/a.jpg", &kEveryFilter, {"lumo.convert", "avcolor_space:640", "audioconvert"}, 0},
    // "imageconvert" only when neither "lumo.convert" nor "avcolor_space" exists.
    {"loader", "/x/a.jpg", &kConvertersOnly, {"imageconvert", "audioconvert"}, 1},
    {"loader", "/x/a.jpg", &kLumoConvertAndImageConvert, {"lumo.convert", "lumo.convert"}, 1},
    // A purpose falls back to its next id.
    {"loader", "/x/a.jpg", &kSecondResampler, {"avresample"}, 1},
    {"loader", "/x/a.jpg", &kNoFilters, {}, 1},
};

TEST_F(LoaderTest, AttachesTheNormalisersOfItsTableAndTheConverters)
{
    for (const NormaliserCase &c : kNormaliserCases) {
        SCOPED_TRACE(std::string(c.loaderId) + " " + c.resource + " with " + joined(*c.registered));
        // A fresh repository per case: each case registers its own filters.
        TearDown();
        SetUp();
        registerFilters(*c.registered);
        ASSERT_NE(load(c.loaderId, c.resource), nullptr);
        EXPECT_EQ(serviceOf(result_), "pixbuf");
        EXPECT_EQ(joined(attached()), joined(c.expected));
        mlt_properties properties = mlt_producer_properties(result_);
        EXPECT_EQ(mlt_properties_get_int(properties, "loader_normalised"), c.normalised);
        EXPECT_EQ(mlt_properties_get_int(properties, "_mlt_service_hidden"), 1);
    }
}

// The stream table must not stand in for the default table once it was used first.
TEST_F(LoaderTest, StreamAndDefaultTablesStayApart)
{
    registerFilters(kEveryFilter);
    ASSERT_NE(load("loader_stream_mediacodec", "/x/a.jpg"), nullptr);
    ASSERT_NE(load("loader", "/x/b.jpg"), nullptr);
    EXPECT_EQ(joined(attached()), joined({"lumo.normalize", "lumo.blend", "lumo.convert", "lumo.colorspace_conversion",
                                          "audiochannels", "resample", "data_feed:attr_check", "lumo.convert",
                                          "avcolor_space:640", "audioconvert"}));
}

TEST_F(LoaderTest, ProducerAlreadyNormalisedOrFromXmlGetsOnlyTheConverters)
{
    registerFilters(kEngineFilters);
    for (const char *mark : {"xml", "_xml", "loader_normalised"}) {
        SCOPED_TRACE(mark);
        g_markingProducer = "pixbuf";
        g_mark = mark;
        ASSERT_NE(load("loader", "/x/a.jpg"), nullptr);
        EXPECT_EQ(joined(attached()), "audioconvert ");
    }
}

// A loader resource handed to a loader: the inner call normalises, the outer one only adds the
// converters again.
TEST_F(LoaderTest, NestedLoaderNormalisesOnce)
{
    registerFilters(kEngineFilters);
    mlt_repository_register(repository_, mlt_service_producer_type, "loader", producer_loader_init);
    ASSERT_NE(load("loader", "loader:/x/a.jpg"), nullptr);
    EXPECT_EQ(serviceOf(result_), "pixbuf");
    EXPECT_EQ(joined(attached()), joined({"lumo.normalize", "lumo.blend", "lumo.colorspace_conversion",
                                          "audiochannels", "resample", "audioconvert", "audioconvert"}));
}

} // namespace
