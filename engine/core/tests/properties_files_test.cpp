#include <gtest/gtest.h>

#include "mlt_properties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder of its own for every test.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/bag_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        unsetenv("MLT_PRESETS_PATH");
        fs::remove_all(folder);
    }

    std::string write(const std::string &name, const std::string &text)
    {
        fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static std::string read(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static std::vector<std::string> names(mlt_properties bag)
    {
        std::vector<std::string> result;
        for (int i = 0; i < mlt_properties_count(bag); ++i)
            result.emplace_back(mlt_properties_get_name(bag, i));
        return result;
    }

    fs::path folder;
};

TEST_F(Files, LoadAppliesLinesContinuationsAndSkipsComments)
{
    std::string path = write("a.properties", "a=1\n.b=2\n# c\n\n.c=4\nd=\"quoted\"\nflag\n");
    mlt_properties bag = mlt_properties_load(path.c_str());
    EXPECT_EQ(names(bag), (std::vector<std::string>{"a", "a.b", "a.c", "d", "flag"}));
    EXPECT_STREQ(mlt_properties_get(bag, "a.b"), "2");
    EXPECT_STREQ(mlt_properties_get(bag, "a.c"), "4");
    EXPECT_STREQ(mlt_properties_get(bag, "d"), "quoted");
    EXPECT_STREQ(mlt_properties_get(bag, "flag"), "");
    mlt_properties_close(bag);
}

TEST_F(Files, CarriageReturnsStayAtTheEndOfValues)
{
    std::string path = write("crlf.properties", "a=1\r\nb=two\r\n");
    mlt_properties bag = mlt_properties_load(path.c_str());
    EXPECT_STREQ(mlt_properties_get(bag, "a"), "1\r");
    EXPECT_STREQ(mlt_properties_get(bag, "b"), "two\r");
    mlt_properties_close(bag);
}

// A file that cannot be read as a whole is an error, not an empty bag: a folder, a device
// that never ends and a missing file alike.
TEST_F(Files, UnreadableFilesAreRefused)
{
    fs::create_directories(folder / "folder");
    for (const std::string &path : {(folder / "missing").string(), (folder / "folder").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(mlt_properties_load(path.c_str()), nullptr);
        EXPECT_EQ(mlt_properties_parse_yaml(path.c_str()), nullptr);
    }
    EXPECT_EQ(mlt_properties_load(nullptr), nullptr);
    EXPECT_EQ(mlt_properties_parse_yaml(nullptr), nullptr);
}

TEST_F(Files, SaveWritesTextFormsAndLoadsBack)
{
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set(bag, "title", "Clip one");
    mlt_properties_set_int(bag, "width", 1920);
    mlt_properties_set_double(bag, "speed", 0.5);
    mlt_properties_set_data(bag, "opaque", bag, 0, nullptr, nullptr);
    std::string path = (folder / "saved.properties").string();
    ASSERT_EQ(mlt_properties_save(bag, path.c_str()), 0);
    EXPECT_EQ(read(path), "title=Clip one\nwidth=1920\nspeed=0.5\n");

    mlt_properties loaded = mlt_properties_load(path.c_str());
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"title", "width", "speed"}));
    EXPECT_EQ(mlt_properties_get_int(loaded, "width"), 1920);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(loaded, "speed"), 0.5);
    EXPECT_EQ(mlt_properties_save(bag, (folder / "no/such/folder/file").c_str()), 1);
    mlt_properties_close(loaded);
    mlt_properties_close(bag);
}

TEST_F(Files, DebugListsReferenceCountValuesAndDataPointers)
{
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set(bag, "a", "1");
    static int item;
    mlt_properties_set_data(bag, "d", &item, 0, nullptr, nullptr);
    char *text = nullptr;
    size_t size = 0;
    FILE *memory = open_memstream(&text, &size);
    mlt_properties_debug(bag, "bag", memory);
    std::fclose(memory);
    char expected[128];
    std::snprintf(expected, sizeof expected, "bag: [ ref=1, a=1, d=%p ]\n", static_cast<void *>(&item));
    EXPECT_STREQ(text, expected);
    std::free(text);
    mlt_properties_close(bag);
}

TEST_F(Files, PresetsComeOnlyFromThePresetsFolder)
{
    std::string direct = write("direct", "gain=2\n");
    write("presets/filter/volume/loud", "gain=10\nlimit=1\n");
    write("presets/filter/escaped", "gain=99\n");
    setenv("MLT_PRESETS_PATH", (folder / "presets").c_str(), 1);

    mlt_properties bag = mlt_properties_new();
    EXPECT_EQ(mlt_properties_preset(bag, "loud"), 1) << "no type or service";
    mlt_properties_set(bag, "mlt_type", "filter");
    mlt_properties_set(bag, "mlt_service", "volume");
    EXPECT_EQ(mlt_properties_preset(bag, "loud"), 0);
    EXPECT_EQ(mlt_properties_get_int(bag, "gain"), 10);
    EXPECT_NE(mlt_properties_preset(bag, "quiet"), 0);
    EXPECT_EQ(mlt_properties_preset(bag, ""), 1);
    EXPECT_EQ(mlt_properties_preset(nullptr, "loud"), 1);

    // Preset names come from property values: nothing outside the presets folder is read.
    EXPECT_EQ(mlt_properties_preset(bag, direct.c_str()), 1) << "absolute path";
    EXPECT_EQ(mlt_properties_preset(bag, "../escaped"), 1) << "parent folder";
    EXPECT_EQ(mlt_properties_get_int(bag, "gain"), 10);

    // Setting "properties" loads the preset it names, under the same rule.
    mlt_properties other = mlt_properties_new();
    mlt_properties_set(other, "mlt_type", "filter");
    mlt_properties_set(other, "mlt_service", "volume");
    mlt_properties_set(other, "properties", "loud");
    EXPECT_EQ(mlt_properties_get_int(other, "gain"), 10);
    mlt_properties_set(other, "properties", direct.c_str());
    EXPECT_EQ(mlt_properties_get_int(other, "gain"), 10);
    mlt_properties_close(other);
    mlt_properties_close(bag);
}

TEST_F(Files, PresetNamingItselfDoesNotRecurseForever)
{
    write("presets/filter/volume/self", "properties=self\nloaded=1\n");
    setenv("MLT_PRESETS_PATH", (folder / "presets").c_str(), 1);
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set(bag, "mlt_type", "filter");
    mlt_properties_set(bag, "mlt_service", "volume");
    mlt_properties_set(bag, "properties", "self");
    EXPECT_EQ(mlt_properties_get_int(bag, "loaded"), 1);
    mlt_properties_close(bag);
}

TEST_F(Files, DirectoryListingWithPatternSkipsHiddenAndMismatches)
{
    for (const char *name : {"b.png", "A.PNG", ".hidden.png", "notes.txt", "png"})
        write(std::string("pictures/") + name, "");
    std::string pictures = (folder / "pictures").string();
    mlt_properties bag = mlt_properties_new();
    EXPECT_EQ(mlt_properties_dir_list(bag, pictures.c_str(), "*.png", 0), 2);
    EXPECT_EQ(names(bag), (std::vector<std::string>{"0", "1"}));
    std::set<std::string> values{mlt_properties_get(bag, "0"), mlt_properties_get(bag, "1")};
    EXPECT_EQ(values, (std::set<std::string>{pictures + "/b.png", pictures + "/A.PNG"}));

    EXPECT_EQ(mlt_properties_dir_list(bag, (folder / "missing").c_str(), "*", 0), 2);
    EXPECT_EQ(mlt_properties_dir_list(nullptr, pictures.c_str(), nullptr, 0), -1);
    mlt_properties_close(bag);
}

TEST_F(Files, DirectoryListingWithoutPatternTakesEveryEntry)
{
    write("all/x", "");
    mlt_properties bag = mlt_properties_new();
    EXPECT_EQ(mlt_properties_dir_list(bag, (folder / "all").c_str(), nullptr, 1), 3) << "x, . and ..";
    mlt_properties_close(bag);
}

struct PatternCase
{
    const char *file;
    const char *pattern;
    bool matches;
};

TEST_F(Files, PatternMatching)
{
    const PatternCase cases[] = {
        {"clip.mp4", "*.mp4", true},        {"clip.MP4", "*.mp4", true},     {"a.b.mp4", "*.mp4", true},
        {"clip.mp4.bak", "*.mp4", false},   {"abc.txt", "a?c.txt", true},    {"abcd.txt", "a?c.txt", false},
        {"frame_001.png", "frame_*", true}, {"xframe_1", "frame_*", false},  {"clip.mov", "*.mp4", false},
    };
    int index = 0;
    for (const PatternCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " ~ " + c.pattern);
        std::string dir = "case" + std::to_string(index++);
        write(dir + "/" + c.file, "");
        mlt_properties bag = mlt_properties_new();
        EXPECT_EQ(mlt_properties_dir_list(bag, (folder / dir).c_str(), c.pattern, 0), c.matches ? 1 : 0);
        mlt_properties_close(bag);
    }
}

mlt_properties child(mlt_properties bag, const char *name)
{
    return static_cast<mlt_properties>(mlt_properties_get_data(bag, name, nullptr));
}

TEST_F(Files, YamlNestedMappingsAndSequencesBecomeBags)
{
    mlt_properties bag = mlt_properties_parse_yaml_string("---\n"
                                                          "# a comment\n"
                                                          "name: Demo # trailing comment\n"
                                                          "size:\n"
                                                          "  width: 1920\n"
                                                          "  height: 1080\n"
                                                          "tags:\n"
                                                          "  - first\n"
                                                          "  - \"second: quoted\"\n"
                                                          "clips:\n"
                                                          "  - id: one\n"
                                                          "    in: 0\n"
                                                          "  - id: two\n"
                                                          "after: yes\n"
                                                          "...\n"
                                                          "ignored: 1\n");
    EXPECT_EQ(names(bag), (std::vector<std::string>{"name", "size", "tags", "clips", "after"}));
    EXPECT_STREQ(mlt_properties_get(bag, "name"), "Demo");
    EXPECT_STREQ(mlt_properties_get(child(bag, "size"), "height"), "1080");
    mlt_properties tags = child(bag, "tags");
    EXPECT_EQ(names(tags), (std::vector<std::string>{"0", "1"}));
    EXPECT_STREQ(mlt_properties_get(tags, "1"), "second: quoted");
    mlt_properties clips = child(bag, "clips");
    ASSERT_EQ(names(clips), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(names(child(clips, "0")), (std::vector<std::string>{"id", "in"}));
    EXPECT_STREQ(mlt_properties_get(child(clips, "1"), "id"), "two");
    EXPECT_STREQ(mlt_properties_get(bag, "after"), "yes");
    mlt_properties_close(bag);
}

TEST_F(Files, YamlBlocks)
{
    mlt_properties bag = mlt_properties_parse_yaml_string("a: |\n"
                                                          "  first line\n"
                                                          "    indented: more  \n"
                                                          "b: 1\n"
                                                          "c: >\n"
                                                          "  folded\n"
                                                          "  together\n"
                                                          "d: end\n");
    EXPECT_STREQ(mlt_properties_get(bag, "a"), "first line\n  indented: more");
    EXPECT_STREQ(mlt_properties_get(bag, "b"), "1");
    EXPECT_STREQ(mlt_properties_get(bag, "c"), "folded together");
    EXPECT_STREQ(mlt_properties_get(bag, "d"), "end");
    mlt_properties_close(bag);
}

TEST_F(Files, YamlFileReadsLikeTheString)
{
    std::string path = write("doc.yaml", "%YAML 1.1\r\n---\r\nkey: value\r\nlist:\r\n  - 1\r\n");
    mlt_properties bag = mlt_properties_parse_yaml(path.c_str());
    EXPECT_STREQ(mlt_properties_get(bag, "key"), "value");
    EXPECT_STREQ(mlt_properties_get(child(bag, "list"), "0"), "1");
    mlt_properties_close(bag);
}

std::string repeated(const std::string &line, size_t count)
{
    std::string text;
    text.reserve(line.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += line;
    return text;
}

// "key:" lines nest one bag deeper each: up to 256 levels are read, deeper documents are
// refused whole, at any size (a million levels once overflowed the stack).
TEST_F(Files, YamlNestingIsLimited)
{
    struct Case
    {
        const char *name;
        size_t levels;
        bool accepted;
    };
    const Case cases[] = {{"at the limit", 256, true}, {"one beyond", 257, false}, {"a million", 1000000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = repeated("a:\n", c.levels);
        mlt_properties fromText = mlt_properties_parse_yaml_string(text.c_str());
        mlt_properties fromFile = mlt_properties_parse_yaml(write("deep.yaml", text).c_str());
        EXPECT_EQ(fromText != nullptr, c.accepted);
        EXPECT_EQ(fromFile != nullptr, c.accepted);
        if (fromText) {
            size_t depth = 0;
            for (mlt_properties bag = child(fromText, "a"); bag; bag = child(bag, "a"))
                ++depth;
            EXPECT_EQ(depth, c.levels);
        }
        mlt_properties_close(fromText);
        mlt_properties_close(fromFile);
    }
    // Sequence items that are mappings nest too.
    std::string items;
    for (int level = 0; level < 300; ++level)
        items += std::string(static_cast<size_t>(level) * 2, ' ') + "- a:\n";
    EXPECT_EQ(mlt_properties_parse_yaml_string(items.c_str()), nullptr);
}

// A bag keeps typed data of its own under private names; a mapping there would stand in for it
// and crash the next change of the bag (found by fuzzing). Such documents are refused; private
// scalars stay text.
TEST_F(Files, YamlMappingsUnderPrivateNamesAreRefused)
{
    for (const char *text : {"_events:\n  a: 1\nb: 2\n", "_profile:\n  width: 1\n", "outer:\n  _events:\n    a: 1\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(mlt_properties_parse_yaml_string(text), nullptr);
    }
    mlt_properties bag = mlt_properties_parse_yaml_string("_events: 1\nb: 2\n");
    ASSERT_NE(bag, nullptr);
    mlt_properties_set(bag, "c", "3");
    EXPECT_STREQ(mlt_properties_get(bag, "b"), "2");
    mlt_properties_close(bag);
}

// A long block is gathered once, not copied again for every line it has.
TEST_F(Files, YamlLongBlocksKeepEveryLine)
{
    const size_t lines = 200000;
    const std::string literal = "text: |\n" + repeated("  line\n", lines) + "after: 1\n";
    mlt_properties bag = mlt_properties_parse_yaml_string(literal.c_str());
    ASSERT_NE(bag, nullptr);
    const std::string text = mlt_properties_get(bag, "text");
    EXPECT_EQ(text.size(), lines * 5 - 1);
    EXPECT_EQ(text.substr(0, 10), "line\nline\n");
    EXPECT_STREQ(mlt_properties_get(bag, "after"), "1");
    mlt_properties_close(bag);

    const std::string folded = "text: >\n" + repeated("  word\n", lines);
    bag = mlt_properties_parse_yaml_string(folded.c_str());
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(std::string(mlt_properties_get(bag, "text")).size(), lines * 5 - 1);
    mlt_properties_close(bag);
}

// A block whose lines go on after its bag was left lands in the bag on top, as the lines
// always did.
TEST_F(Files, YamlBlockFollowsTheBagOnTop)
{
    mlt_properties bag = mlt_properties_parse_yaml_string("outer:\n"
                                                          "  text: |\n"
                                                          "    inner line\n"
                                                          "outer line\n"
                                                          "end: 1\n");
    ASSERT_NE(bag, nullptr);
    EXPECT_STREQ(mlt_properties_get(child(bag, "outer"), "text"), "inner line");
    EXPECT_STREQ(mlt_properties_get(bag, "text"), "outer line");
    EXPECT_STREQ(mlt_properties_get(bag, "end"), "1");
    mlt_properties_close(bag);
}

TEST_F(Files, YamlWritingLeavesOutUnderscoreNames)
{
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set(bag, "x", "1");
    mlt_properties_set(bag, "_y", "2");
    char *text = mlt_properties_serialise_yaml(bag);
    EXPECT_STREQ(text, "---\nx: 1\n...\n");
    std::free(text);
    mlt_properties_close(bag);
}

mlt_properties newChild(mlt_properties parent, const char *name)
{
    mlt_properties made = mlt_properties_new();
    mlt_properties_set_data(parent, name, made, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close), nullptr);
    return made;
}

TEST_F(Files, YamlRoundTripKeepsStructureAndText)
{
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set(bag, "title", "My: project [draft] #1 \"final\"");
    mlt_properties_set(bag, "notes", "line one\n  line two\n\nline four");
    mlt_properties_set_rect(bag, "rect", mlt_rect{1, 2, 3, 4, 5});
    mlt_properties size = newChild(bag, "size");
    mlt_properties_set_int(size, "width", 3840);
    mlt_properties list = newChild(bag, "list");
    mlt_properties_set(list, "0", "plain");
    mlt_properties_set(list, "1", "http://example.com/a");
    mlt_properties_set(list, "2", "two\nlines");
    mlt_properties item = newChild(list, "3");
    mlt_properties_set(item, "id", "clip");
    mlt_properties_set(item, "in", "10");

    char *text = mlt_properties_serialise_yaml(bag);
    mlt_properties back = mlt_properties_parse_yaml_string(text);
    EXPECT_EQ(names(back), (std::vector<std::string>{"title", "notes", "rect", "size", "list"})) << text;
    EXPECT_STREQ(mlt_properties_get(back, "title"), "My: project [draft] #1 \"final\"");
    EXPECT_STREQ(mlt_properties_get(back, "notes"), "line one\n  line two\n\nline four");
    EXPECT_STREQ(mlt_properties_get(back, "rect"), "1 2 3 4 5");
    EXPECT_STREQ(mlt_properties_get(child(back, "size"), "width"), "3840");
    mlt_properties backList = child(back, "list");
    ASSERT_EQ(names(backList), (std::vector<std::string>{"0", "1", "2", "3"})) << text;
    EXPECT_STREQ(mlt_properties_get(backList, "1"), "http://example.com/a");
    EXPECT_STREQ(mlt_properties_get(backList, "2"), "two\nlines");
    EXPECT_EQ(names(child(backList, "3")), (std::vector<std::string>{"id", "in"})) << text;

    char *again = mlt_properties_serialise_yaml(back);
    EXPECT_STREQ(again, text);
    std::free(again);
    std::free(text);
    mlt_properties_close(back);
    mlt_properties_close(bag);
}

} // namespace
