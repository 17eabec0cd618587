// A small engine for template tests: the core services, stand-in filter and transition
// services, media files in a temporary folder that open as colour clips of known lengths, and
// the user's clips.
#ifndef TEMPLAT_TEST_SUPPORT_H
#define TEMPLAT_TEST_SUPPORT_H

#include "mlt_templat.h"

#include "mlt_core_register.h"
#include "mlt_drama.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_repository.h"
#include "mlt_transition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace templat_test {

namespace fs = std::filesystem;

constexpr int kVideo = 0x10000;
constexpr int kStill = 0x1;
constexpr int kAudio = 0x100;
// Ticks of one frame of the test profile (30 frames per second).
constexpr mlt_position kFrame = 1000;

inline std::map<std::string, mlt_position> &mediaLengths()
{
    static std::map<std::string, mlt_position> lengths;
    return lengths;
}

inline void *makeFilter(mlt_profile, mlt_service_type, const char *, const void *)
{
    return mlt_filter_new();
}

inline void *makeTransition(mlt_profile, mlt_service_type, const char *, const void *)
{
    return mlt_transition_new();
}

inline mlt_producer colourClip(mlt_profile profile, mlt_position length)
{
    mlt_producer clip = mlt_factory_producer(profile, "colour", "red");
    if (clip)
        mlt_producer_set_in_and_out(clip, 0, length - 1);
    return clip;
}

// The loader opens the test's media files, by their file name, as colour clips.
inline void openMedia(mlt_properties, void *, const char *id, const void *input, void **result)
{
    if (std::string(id) != "loader" || !input)
        return;
    const std::string path = static_cast<const char *>(input);
    const auto found = mediaLengths().find(fs::path(path).filename().string());
    if (found == mediaLengths().end())
        return;
    mlt_producer clip = colourClip(nullptr, found->second);
    mlt_properties_set(mlt_producer_properties(clip), "resource", path.c_str());
    *result = clip;
}

class TemplatFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mlt_factory_close();
        mlt_repository repository = mlt_factory_init(nullptr);
        mlt_core_register(repository);
        for (const char *id : {"test.filter", "audiofadeinout"})
            mlt_repository_register(repository, mlt_service_filter_type, id, makeFilter);
        mlt_repository_register(repository, mlt_service_transition_type, "test.transition", makeTransition);
        mlt_events_listen(mlt_factory_event_object(), this, "producer-create-request",
                          reinterpret_cast<mlt_listener>(openMedia));
        profile_ = mlt_profile_new();
        profile_->width = 1920;
        profile_->height = 1080;
        mlt_profile_set_frame_rate(profile_, 30000, static_cast<int>(kFrame));
        folder_ = fs::temp_directory_path() / ("templat_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        mediaLengths().clear();
    }

    void TearDown() override
    {
        for (mlt_drama drama : dramas_)
            mlt_drama_close(drama);
        for (mlt_properties tree : trees_)
            mlt_properties_close(tree);
        for (mlt_producer clip : clips_)
            mlt_producer_close(clip);
        mlt_profile_close(profile_);
        mlt_factory_close();
        fs::remove_all(folder_);
    }

    std::string Write(const std::string &name, const std::string &bytes)
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // A media file beside the template that opens as a clip of length ticks.
    void Media(const std::string &name, mlt_position length)
    {
        Write(name, "media");
        mediaLengths()[name] = length;
    }

    mlt_producer Clip(mlt_position length, int subtype = kVideo)
    {
        mlt_producer clip = colourClip(profile_, length);
        mlt_properties_set_int(mlt_producer_properties(clip), "producer_subtype", subtype);
        clips_.push_back(clip);
        return clip;
    }

    std::vector<mlt_producer> Clips(int count, mlt_position length, int subtype = kVideo)
    {
        std::vector<mlt_producer> clips;
        for (int index = 0; index < count; ++index)
            clips.push_back(Clip(length, subtype));
        return clips;
    }

    mlt_properties Parse(const std::string &json)
    {
        mlt_properties tree = templat_parse(Write("template.json", json).c_str());
        if (tree)
            trees_.push_back(tree);
        return tree;
    }

    mlt_drama Create(mlt_properties tree, std::vector<mlt_producer> clips)
    {
        mlt_drama drama = templat_create(tree, profile_, clips.data(), static_cast<int>(clips.size()));
        if (drama)
            dramas_.push_back(drama);
        return drama;
    }

    mlt_drama Build(const std::string &json, std::vector<mlt_producer> clips, int noCountLimit = 0)
    {
        mlt_properties tree = Parse(json);
        if (!tree)
            return nullptr;
        mlt_properties_set_int(tree, "no_count_limit", noCountLimit);
        return Create(tree, clips);
    }

    // The text property name of every clip of a track, in clip order.
    static std::vector<std::string> Marks(mlt_drama drama, mlt_drama_tractor_type type, int track,
                                          const char *name = "mark")
    {
        std::vector<std::string> marks;
        for (int clip = 0; clip < mlt_drama_track_producer_count(drama, type, track); ++clip) {
            const char *mark =
                mlt_properties_get(mlt_producer_properties(mlt_drama_track_producer_at_clip(drama, type, track, clip)),
                                   name);
            marks.push_back(mark ? mark : "-");
        }
        return marks;
    }

    // The clips after which a transition is planted on the main video track.
    static std::vector<int> Transitions(mlt_drama drama)
    {
        std::vector<int> after;
        for (int clip = 0; clip < mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0); ++clip)
            if (mlt_drama_track_transition(drama, mlt_drama_tractor_video, 0, clip))
                after.push_back(clip);
        return after;
    }

    mlt_profile profile_ = nullptr;
    fs::path folder_;
    std::vector<mlt_drama> dramas_;
    std::vector<mlt_properties> trees_;
    std::vector<mlt_producer> clips_;
};

// A fragment with a "mark" para that its clip carries, and further JSON fields.
inline std::string fragment(const std::string &mark, const std::string &fields = "", const std::string &para = "")
{
    std::string text = R"({"para": [{"name": "mark", "value": ")" + mark + R"("})" + para + "]";
    if (!fields.empty())
        text += ", " + fields;
    return text + "}";
}

inline std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

inline std::string track(const std::vector<std::string> &fragments, const std::string &filters = "")
{
    std::string text = R"({"fragments": [)" + joined(fragments) + "]";
    if (!filters.empty())
        text += R"(, "filters": [)" + filters + "]";
    return text + "}";
}

inline std::string header(const std::string &version, const std::string &drama)
{
    return R"({"templat": {"version": ")" + version +
           R"(", "profile": {"width": 1920, "height": 1080, "framerate": 30, "frequency": 48000, "channels": 2},
           "drama": )" + drama + "}}";
}

// A 3.x template: video tracks (main first), then the audio and overlay tracks.
inline std::string version3(const std::vector<std::string> &video, const std::vector<std::string> &audio = {},
                            const std::vector<std::string> &overlay = {})
{
    std::string drama = R"({"video": {"tractor": [)" + joined(video) + "]}";
    if (!audio.empty())
        drama += R"(, "audio": {"tractor": [)" + joined(audio) + "]}";
    if (!overlay.empty())
        drama += R"(, "overlay": {"tractor": [)" + joined(overlay) + "]}";
    return header("3.1", drama + "}");
}

} // namespace templat_test

#endif
