// Reading template files: the tree that mirrors the JSON with its typed fields and defaults,
// the two layouts by version, plain and encrypted files, what is refused, and the search
// folders that find a template and the media beside it.
#include "mlt_templat.h"

#include "mlt_crypt.h"
#include "mlt_directory.h"
#include "mlt_factory.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char *const kTemplate = R"({"templat": {"version": "3.1", "id": "t1", "name": "Trip",
  "profile": {"width": 1920, "height": 1080, "framerate": 29.97, "frequency": 48000, "channels": 2},
  "drama": {
    "video": {"tractor": [{"fragments": [
        {"type": "65792", "path": "a.mp4", "in": 0, "out": 299999, "blankin": 3000,
         "para": [{"name": "volume", "value": 30.7, "value_type": 1},
                  {"name": "scale", "value": 30.5, "value_type": 2.9},
                  {"name": "direction", "value": "1,0", "value_type": 1},
                  {"name": "flag", "value": true}],
         "speed": 2.5, "repeat": 2,
         "transitions": {"id": "lumo.mix", "type": "video", "input": "x"}},
        {"path": "b.mp4", "input": "b.mp4?proxy=1",
         "speed": {"speed_array": [{"position": 0, "speed": 0.5}, {"position": 30000, "speed": 2}]},
         "speed_src_length": 60000,
         "filters": [{"id": "lumo.mosaic"}, {"id": "lumo.blur", "in": 0, "out": 29999, "index": 3, "usefortype": 1}],
         "transitions": {"id": "lumo.mix", "length": 15000}}]}],
      "filters": [{"id": "audiofadeinout"}]},
    "audio": {"tractor": [{"fragments": [{"type": 256, "path": "m.mp3", "framein": 60000}]}]},
    "overlay": {"tractor": []},
    "mask": {"fragments": [{"path": "ignored"}]}
  }}})";

const char *const kTemplateV2 = R"({"templat": {"version": "2.0",
  "profile": {"width": 720, "height": 1280, "framerate": 30, "frequency": 44100, "channels": 2},
  "drama": {
    "video": {"fragments": [{"path": "a.mp4"}], "tractor": [{"fragments": [{"path": "ignored"}]}]},
    "mask": {"fragments": [{"path": "m.mp4"}]},
    "text": {"fragments": []},
    "track_transition": {"transitions": [
        {"a_track": 0, "b_track": 1, "in": 0, "out": 29999, "id": "lumo.blit", "para": [{"name": "k", "value": "v"}]}]}
  }}})";

// The tree as text, data items in braces; the search folders left out.
std::string dump(mlt_properties bag)
{
    std::string text = "{";
    for (int index = 0; index < mlt_properties_count(bag); ++index) {
        const std::string name = mlt_properties_get_name(bag, index);
        if (name == "search_directory")
            continue;
        text += name + "=";
        if (void *child = mlt_properties_get_data_at(bag, index, nullptr))
            text += dump(static_cast<mlt_properties>(child));
        else if (const char *value = mlt_properties_get_value(bag, index))
            text += value;
        text += ";";
    }
    return text + "}";
}

// The bag at a path of keys below bag; null when one is missing.
mlt_properties at(mlt_properties bag, const std::vector<std::string> &path)
{
    for (const std::string &key : path)
        bag = bag ? static_cast<mlt_properties>(mlt_properties_get_data(bag, key.c_str(), nullptr)) : nullptr;
    return bag;
}

class TemplatParseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mlt_factory_close();
        mlt_factory_init(nullptr);
        folder_ = fs::temp_directory_path() / ("templat_parse_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "sub");
    }

    void TearDown() override
    {
        for (mlt_properties tree : trees_)
            mlt_properties_close(tree);
        mlt_factory_close();
        fs::remove_all(folder_);
    }

    std::string Write(const std::string &name, const std::string &bytes)
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    mlt_properties Parse(const std::string &path)
    {
        mlt_properties tree = templat_parse(path.c_str());
        if (tree)
            trees_.push_back(tree);
        return tree;
    }

    mlt_properties ParseText(const std::string &text)
    {
        return Parse(Write("t.json", text));
    }

    fs::path folder_;
    std::vector<mlt_properties> trees_;
};

std::string withVersion(const char *text, const std::string &version)
{
    std::string result = text;
    const std::string marker = "\"version\": \"3.1\"";
    result.replace(result.find(marker), marker.size(), version.empty() ? "\"id\": \"-\"" : "\"version\": \"" + version + "\"");
    return result;
}

struct FieldCase
{
    std::vector<std::string> path;
    const char *key;
    char kind; // 'i' integer, 'd' double, 's' text, '-' absent
    const char *expected;
};

TEST_F(TemplatParseTest, TheTreeMirrorsTheJsonWithTypedFieldsAndDefaults)
{
    mlt_properties tree = ParseText(kTemplate);
    ASSERT_NE(tree, nullptr);
    const std::vector<std::string> header = {"templat"};
    const std::vector<std::string> drama = {"templat", "drama"};
    const std::vector<std::string> first = {"templat", "drama", "video", "tractor", "0", "fragments", "0"};
    const std::vector<std::string> second = {"templat", "drama", "video", "tractor", "0", "fragments", "1"};
    auto below = [](std::vector<std::string> path, std::initializer_list<std::string> more) {
        path.insert(path.end(), more);
        return path;
    };
    const FieldCase cases[] = {
        {header, "version", 's', "3.1"},
        {header, "name", 's', "Trip"},
        {below(header, {"profile"}), "framerate", 'i', "29"},
        {below(header, {"profile"}), "width", 'i', "1920"},
        {first, "type", 'i', "65792"},
        {first, "path", 's', "a.mp4"},
        {first, "out", 'i', "299999"},
        {first, "blankin", 'i', "3000"},
        {first, "speed", 'd', "2.5"},
        {first, "repeat", 'i', "2"},
        {below(first, {"para", "0"}), "value", 's', "30"},
        {below(first, {"para", "0"}), "value_type", 'i', "1"},
        {below(first, {"para", "1"}), "value", 'd', "30.5"},
        {below(first, {"para", "1"}), "value_type", 'i', "2"},
        {below(first, {"para", "2"}), "value", 's', "1,0"},
        {below(first, {"para", "2"}), "value_type", 'i', "4"},
        {below(first, {"para", "3"}), "name", 's', "flag"},
        {below(first, {"para", "3"}), "value", '-', nullptr},
        {below(first, {"transitions"}), "type", 's', "video"},
        {below(first, {"transitions"}), "input", 's', "x"},
        {below(first, {"transitions"}), "length", '-', nullptr},
        {second, "type", 'i', "65536"},
        {second, "input", 's', "b.mp4?proxy=1"},
        {second, "speed", '-', nullptr},
        {second, "speed_src_length", 'i', "60000"},
        {below(second, {"speed_array", "1"}), "position", 'i', "30000"},
        {below(second, {"speed_array", "1"}), "speed", 'd', "2"},
        {below(second, {"filters", "0"}), "in", 'i', "-1"},
        {below(second, {"filters", "0"}), "out", 'i', "-1"},
        {below(second, {"filters", "0"}), "usefortype", 'i', "-1"},
        {below(second, {"filters", "0"}), "index", '-', nullptr},
        {below(second, {"filters", "1"}), "out", 'i', "29999"},
        {below(second, {"filters", "1"}), "index", 'i', "3"},
        {below(second, {"filters", "1"}), "usefortype", 'i', "1"},
        {below(drama, {"video", "filters", "0"}), "id", 's', "audiofadeinout"},
        {below(drama, {"audio", "tractor", "0", "fragments", "0"}), "type", 'i', "256"},
        {below(drama, {"audio", "tractor", "0", "fragments", "0"}), "framein", 'i', "60000"},
    };
    for (const FieldCase &c : cases) {
        std::string where;
        for (const std::string &key : c.path)
            where += key + "/";
        where += c.key;
        mlt_properties bag = at(tree, c.path);
        ASSERT_NE(bag, nullptr) << where;
        switch (c.kind) {
        case 'i':
            EXPECT_EQ(mlt_properties_get_int(bag, c.key), std::atoi(c.expected)) << where;
            break;
        case 'd':
            EXPECT_DOUBLE_EQ(mlt_properties_get_double(bag, c.key), std::atof(c.expected)) << where;
            break;
        case 's':
            EXPECT_STREQ(mlt_properties_get(bag, c.key), c.expected) << where;
            break;
        default:
            EXPECT_EQ(mlt_properties_get(bag, c.key), nullptr) << where;
        }
    }
    // A transition without its kind is dropped; an empty array and the keys of the other
    // layout store nothing.
    EXPECT_EQ(at(tree, below(second, {"transitions"})), nullptr);
    EXPECT_NE(at(tree, below(drama, {"overlay"})), nullptr);
    EXPECT_EQ(at(tree, below(drama, {"overlay", "tractor"})), nullptr);
    EXPECT_EQ(at(tree, below(drama, {"mask"})), nullptr);
    EXPECT_EQ(at(tree, below(drama, {"cover"})), nullptr);
}

TEST_F(TemplatParseTest, VersionTwoTemplatesKeepTheirTrackLayout)
{
    mlt_properties tree = ParseText(kTemplateV2);
    ASSERT_NE(tree, nullptr);
    const std::vector<std::string> drama = {"templat", "drama"};
    EXPECT_STREQ(mlt_properties_get(at(tree, {"templat", "drama", "video", "fragments", "0"}), "path"), "a.mp4");
    EXPECT_EQ(at(tree, {"templat", "drama", "video", "tractor"}), nullptr);
    EXPECT_STREQ(mlt_properties_get(at(tree, {"templat", "drama", "mask", "fragments", "0"}), "path"), "m.mp4");
    EXPECT_NE(at(tree, {"templat", "drama", "text"}), nullptr);
    EXPECT_EQ(at(tree, {"templat", "drama", "text", "fragments"}), nullptr);
    mlt_properties transition = at(tree, {"templat", "drama", "track_transition", "transitions", "0"});
    ASSERT_NE(transition, nullptr);
    EXPECT_STREQ(mlt_properties_get(transition, "id"), "lumo.blit");
    EXPECT_EQ(mlt_properties_get_int(transition, "b_track"), 1);
    EXPECT_EQ(mlt_properties_get_int(transition, "out"), 29999);
    EXPECT_EQ(mlt_properties_get_int(at(transition, {"para", "0"}), "value_type"), 4);
}

TEST_F(TemplatParseTest, AnEncryptedTemplateReadsLikeThePlainOne)
{
    std::string cipher;
    ASSERT_EQ(encrypt_data(kTemplate, cipher), MLT_CRYPT_SUCCESS);
    mlt_properties plain = Parse(Write("plain.json", kTemplate));
    mlt_properties encrypted = Parse(Write("encrypted.json", cipher));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(encrypted, nullptr);
    EXPECT_EQ(dump(encrypted), dump(plain));
}

TEST_F(TemplatParseTest, VersionsThreeZeroAndThreeOneReadTheSame)
{
    mlt_properties older = Parse(Write("older.json", withVersion(kTemplate, "3.0")));
    mlt_properties newer = Parse(Write("newer.json", kTemplate));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    mlt_properties_set(at(older, {"templat"}), "version", "3.1");
    EXPECT_EQ(dump(older), dump(newer));
}

struct RefusedCase
{
    const char *name;
    std::string text;
};

TEST_F(TemplatParseTest, WhatIsNoReadableTemplateGivesNothing)
{
    const RefusedCase cases[] = {
        {"not json", "a template"},
        {"empty file", ""},
        {"no header", R"({"drama": {}})"},
        {"header not an object", R"({"templat": "3.0"})"},
        {"no profile", R"({"templat": {"version": "3.0", "drama": {}}})"},
        {"no drama", R"({"templat": {"version": "3.0", "profile": {}}})"},
        {"written version", withVersion(kTemplate, "3.2")},
        {"no version", withVersion(kTemplate, "")},
        {"cipher under another key", "0123456789abcdef0123456789abcdef"},
    };
    for (const RefusedCase &c : cases)
        EXPECT_EQ(ParseText(c.text), nullptr) << c.name;
    EXPECT_EQ(Parse((folder_ / "missing.json").string()), nullptr);
    EXPECT_EQ(templat_parse(nullptr), nullptr);
}

// Damaged and hostile files: each is refused with nothing returned, quickly and without reading
// more than a template can hold.
TEST_F(TemplatParseTest, DamagedFilesAreRefused)
{
    const std::string plain = kTemplate;
    for (size_t length = 0; length < plain.size(); ++length)
        ASSERT_EQ(ParseText(plain.substr(0, length)), nullptr) << "cut after " << length << " bytes";

    std::string cipher;
    ASSERT_EQ(encrypt_data(kTemplate, cipher), MLT_CRYPT_SUCCESS);
    for (size_t length = 0; length < cipher.size(); length += 7)
        ASSERT_EQ(ParseText(cipher.substr(0, length)), nullptr) << "cipher cut after " << length << " bytes";

    const RefusedCase cases[] = {
        {"arrays nested a hundred thousand deep", std::string(100000, '[') + std::string(100000, ']')},
        {"objects nested beyond the JSON limit",
         [] {
             std::string text;
             for (int i = 0; i < 5000; ++i)
                 text += "{\"templat\":";
             return text + "1" + std::string(5000, '}');
         }()},
    };
    for (const RefusedCase &c : cases)
        EXPECT_EQ(ParseText(c.text), nullptr) << c.name;

    // Only the size is looked at: the file is sparse and is never read.
    const fs::path large = folder_ / "large.json";
    std::ofstream(large) << kTemplate;
    fs::resize_file(large, (std::uintmax_t{16} << 20) + 1);
    EXPECT_EQ(Parse(large.string()), nullptr);
    fs::resize_file(large, std::uintmax_t{64} << 30);
    EXPECT_EQ(Parse(large.string()), nullptr);

    EXPECT_EQ(Parse(folder_.string()), nullptr) << "a folder";
    EXPECT_EQ(Parse("/dev/zero"), nullptr) << "a device without end";
}

TEST_F(TemplatParseTest, TemplatesAndTheirMediaAreFoundThroughTheSearchFolders)
{
    // A bare name is looked up under the global folders when it is not in the working folder.
    Write("sub/by_name.json", kTemplateV2);
    mlt_directory_set(mlt_global_directory(), 0, (folder_ / "sub").c_str());
    mlt_properties found = Parse("by_name.json");
    ASSERT_NE(found, nullptr);

    // The tree's own table has the template's folder in slot 5; the global one is untouched.
    Write("sub/picture.png", "png");
    mlt_properties tree = Parse(Write("sub/t.json", kTemplateV2));
    ASSERT_NE(tree, nullptr);
    auto directory = static_cast<mlt_directory>(mlt_properties_get_data(tree, "search_directory", nullptr));
    ASSERT_NE(directory, nullptr);
    mlt_directory_set(mlt_global_directory(), 0, nullptr);
    char full[MLT_DIRECTORY_PATH_SIZE];
    ASSERT_EQ(mlt_directory_fullname(directory, "picture.png", full, sizeof(full)), 0);
    EXPECT_EQ(fs::path(full), folder_ / "sub" / "picture.png");
    EXPECT_NE(mlt_directory_fullname(mlt_global_directory(), "picture.png", full, sizeof(full)), 0);
}

} // namespace
