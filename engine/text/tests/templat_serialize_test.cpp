// Writing a drama as a template file: what each clip, track and filter carries, the paths made
// relative to the template's folder, the encryption, and the file read back by the parser.
#include "templat_test_support.h"

#include "mlt_templat_serialize.h"

#include "mlt_crypt.h"

#include <iterator>

namespace {

using namespace templat_test;

class TemplatSerializeTest : public TemplatFixture
{
  protected:
    void SetUp() override
    {
        TemplatFixture::SetUp();
        mlt_repository_register(mlt_factory_init(nullptr), mlt_service_filter_type, "lumo.json", makeFilter);
        drama_ = mlt_drama_new(profile_);
        dramas_.push_back(drama_);
    }

    mlt_producer Place(mlt_drama_tractor_type type, int track, const std::string &resource, int subtype = kVideo)
    {
        mlt_producer clip = Clip(30000, subtype);
        mlt_properties_set(mlt_producer_properties(clip), "resource", resource.c_str());
        EXPECT_GE(mlt_drama_track_append_producer(drama_, clip, type, track, 0, 0), 0);
        return clip;
    }

    mlt_filter Attach(mlt_producer clip, const char *id, const char *slug = nullptr)
    {
        mlt_filter filter = mlt_factory_filter(profile_, id, nullptr);
        if (slug)
            mlt_properties_set(mlt_filter_properties(filter), "slug", slug);
        mlt_producer_attach(clip, filter);
        mlt_filter_close(filter);
        return filter;
    }

    // The plain JSON text of a written template file.
    std::string Read(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string plain;
        EXPECT_EQ(decrypt_data(bytes, plain), MLT_CRYPT_SUCCESS);
        return plain;
    }

    // The written file's JSON without its layout whitespace.
    std::string Serialize()
    {
        const std::string path = (folder_ / "written.tpl").string();
        serializeToTemplate(drama_, path.c_str(), "Trip");
        std::string compact;
        for (char c : Read(path))
            if (c != '\n' && c != '\t')
                compact += c;
        // Objects in arrays are printed with a blank after the comma.
        for (size_t at = compact.find("}, {"); at != std::string::npos; at = compact.find("}, {", at))
            compact.erase(at + 2, 1);
        return compact;
    }

    // The written file read back by the parser, its version made one that the parser takes.
    mlt_properties ReadBack(std::string compact)
    {
        const size_t version = compact.find("\"3.2\"");
        if (version == std::string::npos)
            return nullptr;
        compact.replace(version, 5, "\"3.1\"");
        return Parse(compact);
    }

    mlt_drama drama_ = nullptr;
};

mlt_properties child(mlt_properties bag, const std::vector<std::string> &path)
{
    for (const std::string &name : path)
        bag = bag ? static_cast<mlt_properties>(mlt_properties_get_data(bag, name.c_str(), nullptr)) : nullptr;
    return bag;
}

// The names of a para list bag, with "=value_type".
std::vector<std::string> paraNames(mlt_properties para)
{
    std::vector<std::string> names;
    for (int index = 0; mlt_properties item = child(para, {std::to_string(index)}); ++index)
        names.push_back(std::string(mlt_properties_get(item, "name")) + "=" + mlt_properties_get(item, "value_type"));
    return names;
}

TEST_F(TemplatSerializeTest, ClipsTracksAndFiltersAreWrittenAsTemplateFragments)
{
    mlt_producer video = Place(mlt_drama_tractor_video, 0, (folder_ / "media/a.mp4").string());
    mlt_producer still = Place(mlt_drama_tractor_video, 0, "/elsewhere/b.png", kStill);
    mlt_producer overlay = Place(mlt_drama_tractor_overlay, 0, (folder_ / "o.png").string());
    for (mlt_producer clip : {video, still, overlay}) {
        mlt_properties properties = mlt_producer_properties(clip);
        for (const char *name : {"scale", "rotate", "translate", "alpha_format"})
            mlt_properties_set(properties, name, "1");
        mlt_properties_set_double(properties, "volume", 0.5);
    }
    mlt_properties_set_int(mlt_producer_properties(video), "loop", 1);
    mlt_properties_set(mlt_producer_properties(video), "slug", "first");
    // The adjustment filter is left to the user; the one after it is written as the first.
    Attach(video, "lumo.json", "FT_ImageQuality");
    mlt_filter kept = Attach(video, "test.filter");
    mlt_properties_set(mlt_filter_properties(kept), "serialize_keys", "strength,\tmode  missing");
    mlt_properties_set(mlt_filter_properties(kept), "strength", "3");
    mlt_properties_set(mlt_filter_properties(kept), "mode", "soft");
    mlt_properties_set_int(mlt_filter_properties(Attach(video, "test.filter")), "_loader", 1);
    mlt_transition transition = mlt_factory_transition(profile_, "test.transition", nullptr);
    mlt_transition_set_in_and_out(transition, 0, 2999);
    ASSERT_EQ(mlt_drama_track_plant_transition(drama_, mlt_transition_service(transition), mlt_drama_tractor_video, 0, 0), 0);
    mlt_transition_close(transition);
    ASSERT_GE(mlt_drama_track_repeat_producer(drama_, mlt_drama_tractor_video, 0, 1, 2), 0);

    const std::string text = Serialize();
    EXPECT_NE(text.find(R"({"templat":{"version":"3.2","id":"---","name":"Trip","profile":{"width":1920,"height":1080,"framerate":30,)"),
              std::string::npos);
    EXPECT_EQ(text.find(R"("cover")"), std::string::npos);
    EXPECT_NE(text.find(R"("path":"media/a.mp4","slug":"first","in":0,"out":29999,"length":30000,)"), std::string::npos);
    // Without "full" the main program places video clips itself; overlays keep their place,
    // written without a value type.
    EXPECT_EQ(text.find(R"({"name":"scale","value":"1"})"), text.rfind(R"({"name":"scale","value":"1"})"));
    EXPECT_NE(text.find(R"({"name":"rotate","value":"1"},{"name":"translate","value":"1"},{"name":"scale","value":"1"},)"),
              std::string::npos);

    mlt_properties tree = ReadBack(text);
    ASSERT_NE(tree, nullptr);
    mlt_properties fragments = child(tree, {"templat", "drama", "video", "tractor", "0", "fragments"});
    mlt_properties first = child(fragments, {"0"});
    mlt_properties second = child(fragments, {"1"});
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(mlt_properties_get(second, "path"), "/elsewhere/b.png");
    EXPECT_EQ(paraNames(child(first, {"para"})), (std::vector<std::string>{"loop=1", "audio_off=1", "volume=2",
                                                                            "alpha_format=4", "opacity=2"}));
    // A still image has no alpha format.
    EXPECT_EQ(paraNames(child(second, {"para"})), (std::vector<std::string>{"audio_off=1", "volume=2", "opacity=2"}));
    EXPECT_EQ(paraNames(child(tree, {"templat", "drama", "overlay", "tractor", "0", "fragments", "0", "para"})),
              (std::vector<std::string>{"audio_off=1", "volume=2", "alpha_format=4", "rotate=4", "translate=4",
                                        "scale=4", "opacity=2"}));
    EXPECT_STREQ(mlt_properties_get(child(tree, {"templat", "drama", "overlay", "tractor", "0", "fragments", "0"}),
                                    "path"),
                 "o.png");
    EXPECT_EQ(mlt_properties_get(first, "repeat"), nullptr);
    EXPECT_EQ(mlt_properties_get_int(second, "repeat"), 2);

    // The adjustment filter and the loader's own are left out; the kept one is the first.
    mlt_properties filters = child(first, {"filters"});
    ASSERT_EQ(mlt_properties_count(filters), 1);
    EXPECT_STREQ(mlt_properties_get(child(filters, {"0"}), "id"), "test.filter");
    EXPECT_EQ(mlt_properties_get_int(child(filters, {"0"}), "index"), 0);
    EXPECT_EQ(paraNames(child(filters, {"0", "para"})), (std::vector<std::string>{"strength=4", "mode=4"}));

    mlt_properties after = child(first, {"transitions"});
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(mlt_properties_get(after, "id"), "test.transition");
    EXPECT_STREQ(mlt_properties_get(after, "type"), "transition");
    EXPECT_EQ(mlt_properties_get_int(after, "length"), 3000);
    EXPECT_EQ(child(second, {"transitions"}), nullptr);
}

TEST_F(TemplatSerializeTest, CombinedAudioStandsForEveryAudioTrack)
{
    for (int track = 0; track < 3; ++track)
        Place(mlt_drama_tractor_audio, track, "/x/music.mp3", kAudio);
    mlt_properties_set(mlt_drama_properties(drama_), "combined_audio_path", (folder_ / "mix.m4a").c_str());
    const std::string track = R"({"fragments":[{"path":"mix.m4a"}]})";
    const std::string text = Serialize();
    EXPECT_NE(text.find(R"("audio":{"tractor":[)" + track + "," + track + "," + track + R"(],"filters":[]})"),
              std::string::npos)
        << text;
}

TEST_F(TemplatSerializeTest, WrittenTemplatesReadBackOnceTheirVersionIsOneTheReaderTakes)
{
    mlt_producer video = Place(mlt_drama_tractor_video, 0, (folder_ / "a.mp4").string());
    mlt_properties_set_double(mlt_producer_properties(video), "volume", 0.25);
    mlt_properties_set(mlt_producer_properties(video), "crop_rect", "0,0,1,1");
    Place(mlt_drama_tractor_video, 0, (folder_ / "b.mp4").string());
    const std::string path = (folder_ / "written.tpl").string();
    serializeToTemplate(drama_, path.c_str(), "Trip");
    // The engine writes a version its own reader does not take.
    EXPECT_EQ(templat_parse(path.c_str()), nullptr);
    mlt_properties tree = ReadBack(Serialize());
    ASSERT_NE(tree, nullptr);
    mlt_properties fragments = child(tree, {"templat", "drama", "video", "tractor", "0", "fragments"});
    ASSERT_NE(fragments, nullptr);
    mlt_properties first = child(fragments, {"0"});
    EXPECT_STREQ(mlt_properties_get(first, "path"), "a.mp4");
    EXPECT_STREQ(mlt_properties_get(child(fragments, {"1"}), "path"), "b.mp4");
    EXPECT_EQ(mlt_properties_get_int(first, "type"), kVideo);
    EXPECT_EQ(mlt_properties_get_position(first, "out"), 29999);
    EXPECT_EQ(mlt_properties_get_position(child(fragments, {"1"}), "framein"), 30000);
    mlt_properties para = child(first, {"para"});
    ASSERT_NE(para, nullptr);
    // audio_off, volume, crop_rect
    EXPECT_EQ(mlt_properties_get_int(child(para, {"0"}), "value_type"), 1);
    EXPECT_EQ(mlt_properties_get_int(child(para, {"1"}), "value_type"), 2);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(child(para, {"1"}), "value"), 0.25);
    EXPECT_STREQ(mlt_properties_get(child(para, {"2"}), "value"), "0,0,1,1");
    EXPECT_EQ(mlt_properties_get_int(child(para, {"2"}), "value_type"), 4);
}

TEST_F(TemplatSerializeTest, AFolderThatCannotBeWrittenGetsNothingButStillBecomesTheRoot)
{
    const fs::path missing = folder_ / "missing" / "deeper";
    serializeToTemplate(drama_, (missing / "t.tpl").c_str(), "x");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(getTemplateRootPath(), missing.string());
    EXPECT_EQ(getRelativeResourcePath((missing / "clip.mp4").string()), "clip.mp4");
    // A path without a folder leaves the root where it was.
    serializeToTemplate(drama_, "no-folder.tpl", "x");
    fs::remove("no-folder.tpl");
    EXPECT_EQ(getTemplateRootPath(), missing.string());
    serializeToTemplate(drama_, "//only-slashes.tpl", "x");
    EXPECT_EQ(getTemplateRootPath(), "");
}

} // namespace
