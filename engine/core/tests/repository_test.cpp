// The service repository: registration and creation by kind and id, metadata, languages,
// presets and loading module libraries.
#include "mlt_deque.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_properties.h"
#include "mlt_repository.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Call
{
    std::string init;
    mlt_profile profile;
    mlt_service_type kind;
    std::string id;
    const void *input;
};

std::vector<Call> g_calls;

template <int Tag>
void *tagged(mlt_profile profile, mlt_service_type kind, const char *id, const void *input)
{
    g_calls.push_back({"init" + std::to_string(Tag), profile, kind, id, input});
    return mlt_properties_new();
}

std::vector<std::string> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, format, arguments);
    g_log.push_back(std::to_string(level) + " " + buffer);
}

bool logged(const std::string &line)
{
    for (const std::string &entry : g_log) {
        if (entry == line)
            return true;
    }
    return false;
}

// Restores the named process variables when the test ends.
class SavedVariables
{
  public:
    explicit SavedVariables(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            const char *value = getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~SavedVariables()
    {
        for (const auto &[name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class RepositoryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_calls.clear();
        g_log.clear();
        mlt_log_set_callback(captureLog);
        folder_ = fs::temp_directory_path() / ("qelt-repository-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        repository_ = mlt_repository_init(folder_.c_str());
        ASSERT_NE(repository_, nullptr);
    }

    void TearDown() override
    {
        mlt_repository_close(repository_);
        mlt_log_set_output(1);
        fs::remove_all(folder_);
    }

    void Write(const fs::path &relative, const std::string &content)
    {
        fs::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative) << content;
    }

    fs::path folder_;
    mlt_repository repository_ = nullptr;
};

const mlt_service_type kKinds[] = {mlt_service_producer_type, mlt_service_filter_type, mlt_service_transition_type,
                                   mlt_service_consumer_type};

mlt_properties tableOf(mlt_repository repository, mlt_service_type kind)
{
    switch (kind) {
    case mlt_service_producer_type:
        return mlt_repository_producers(repository);
    case mlt_service_filter_type:
        return mlt_repository_filters(repository);
    case mlt_service_transition_type:
        return mlt_repository_transitions(repository);
    default:
        return mlt_repository_consumers(repository);
    }
}

TEST_F(RepositoryTest, CreatesByKindAndId)
{
    // One id under every kind, each with its own init: the kinds must not share a table.
    mlt_repository_register(repository_, mlt_service_producer_type, "avasset", tagged<2>);
    mlt_repository_register(repository_, mlt_service_filter_type, "avasset", tagged<6>);
    mlt_repository_register(repository_, mlt_service_transition_type, "avasset", tagged<7>);
    mlt_repository_register(repository_, mlt_service_consumer_type, "avasset", tagged<8>);
    const mlt_profile profile = reinterpret_cast<mlt_profile>(0x1000);
    const char input[] = "argument";
    for (mlt_service_type kind : kKinds) {
        SCOPED_TRACE(kind);
        g_calls.clear();
        auto object = static_cast<mlt_properties>(mlt_repository_create(repository_, profile, kind, "avasset", input));
        ASSERT_NE(object, nullptr);
        mlt_properties_close(object);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].init, "init" + std::to_string(kind));
        EXPECT_EQ(g_calls[0].profile, profile);
        EXPECT_EQ(g_calls[0].kind, kind);
        EXPECT_EQ(g_calls[0].id, "avasset");
        EXPECT_EQ(g_calls[0].input, input);
        mlt_properties table = tableOf(repository_, kind);
        ASSERT_EQ(mlt_properties_count(table), 1);
        EXPECT_STREQ(mlt_properties_get_name(table, 0), "avasset");
    }
}

TEST_F(RepositoryTest, OtherKindsAreIgnored)
{
    for (int kind : {0, 1, 3, 4, 5, 9}) {
        SCOPED_TRACE(kind);
        mlt_repository_register(repository_, static_cast<mlt_service_type>(kind), "thing", tagged<1>);
        EXPECT_EQ(mlt_repository_create(repository_, nullptr, static_cast<mlt_service_type>(kind), "thing", nullptr),
                  nullptr);
    }
    for (mlt_service_type kind : kKinds)
        EXPECT_EQ(mlt_properties_count(tableOf(repository_, kind)), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(RepositoryTest, LaterRegistrationReplacesTheEarlier)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "thing", tagged<1>);
    mlt_repository_register(repository_, mlt_service_filter_type, "thing", tagged<2>);
    EXPECT_EQ(mlt_properties_count(mlt_repository_filters(repository_)), 1);
    mlt_properties_close(
        static_cast<mlt_properties>(mlt_repository_create(repository_, nullptr, mlt_service_filter_type, "thing", nullptr)));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].init, "init2");
}

TEST_F(RepositoryTest, MissingPiecesGiveNothing)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "no_init", nullptr);
    mlt_repository_register(repository_, mlt_service_filter_type, nullptr, tagged<1>);
    mlt_repository_register(nullptr, mlt_service_filter_type, "thing", tagged<1>);
    EXPECT_EQ(mlt_repository_create(repository_, nullptr, mlt_service_filter_type, "no_init", nullptr), nullptr);
    EXPECT_EQ(mlt_repository_create(repository_, nullptr, mlt_service_filter_type, "unknown", nullptr), nullptr);
    EXPECT_EQ(mlt_repository_create(repository_, nullptr, mlt_service_filter_type, nullptr, nullptr), nullptr);
    EXPECT_EQ(mlt_repository_create(nullptr, nullptr, mlt_service_filter_type, "thing", nullptr), nullptr);
    EXPECT_EQ(mlt_repository_filters(nullptr), nullptr);
    EXPECT_EQ(mlt_repository_init(nullptr), nullptr);
    EXPECT_EQ(mlt_repository_init(""), nullptr);
    mlt_repository_close(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

int g_metadataCalls = 0;

mlt_properties describe(mlt_service_type kind, const char *id, void *data)
{
    ++g_metadataCalls;
    if (!data)
        return nullptr;
    mlt_properties metadata = mlt_properties_new();
    mlt_properties_set(metadata, "identifier", id);
    mlt_properties_set(metadata, "title", static_cast<const char *>(data));
    mlt_properties_set_int(metadata, "kind", kind);
    return metadata;
}

TEST_F(RepositoryTest, MetadataIsAskedOnceAndKept)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "blur", tagged<1>);
    char title[] = "Blur";
    mlt_repository_register_metadata(repository_, mlt_service_filter_type, "blur", describe, title);
    mlt_repository_register_metadata(repository_, mlt_service_filter_type, "unregistered", describe, title);
    g_metadataCalls = 0;

    mlt_properties metadata = mlt_repository_metadata(repository_, mlt_service_filter_type, "blur");
    ASSERT_NE(metadata, nullptr);
    EXPECT_STREQ(mlt_properties_get(metadata, "identifier"), "blur");
    EXPECT_EQ(mlt_properties_get_int(metadata, "kind"), mlt_service_filter_type);
    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_filter_type, "blur"), metadata);
    EXPECT_EQ(g_metadataCalls, 1);

    auto entry = static_cast<mlt_properties>(mlt_properties_get_data(mlt_repository_filters(repository_), "blur", nullptr));
    const char *yaml = mlt_properties_get(entry, "metadata");
    ASSERT_NE(yaml, nullptr) << "the cached metadata has a YAML text form";
    EXPECT_NE(std::string(yaml).find("title: Blur"), std::string::npos) << yaml;

    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_filter_type, "unregistered"), nullptr);
    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_producer_type, "blur"), nullptr);
}

TEST_F(RepositoryTest, MissingMetadataIsAskedAgain)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "plain", tagged<1>);
    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_filter_type, "plain"), nullptr) << "no callback";
    mlt_repository_register_metadata(repository_, mlt_service_filter_type, "plain", describe, nullptr);
    g_metadataCalls = 0;
    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_filter_type, "plain"), nullptr);
    EXPECT_EQ(mlt_repository_metadata(repository_, mlt_service_filter_type, "plain"), nullptr);
    EXPECT_EQ(g_metadataCalls, 2);
}

TEST_F(RepositoryTest, LanguagesComeFromTheFirstLocaleVariableSet)
{
    SavedVariables saved{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    const struct
    {
        const char *language, *all, *messages, *lang;
        std::vector<std::string> expected;
    } cases[] = {
        {"de_DE.UTF-8:C", nullptr, nullptr, "fr_FR", {"de", "en"}},
        {"", "POSIX", nullptr, "fr_FR", {"en"}},
        {nullptr, nullptr, "pt_BR:es", "fr_FR", {"pt", "es"}},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", {"fr"}},
        {nullptr, nullptr, nullptr, nullptr, {"en"}},
    };
    for (const auto &c : cases) {
        const char *values[] = {c.language, c.all, c.messages, c.lang};
        const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 4; ++i)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        mlt_repository repository = mlt_repository_init(folder_.c_str());
        mlt_properties languages = mlt_repository_languages(repository);
        std::vector<std::string> found;
        for (int i = 0; i < mlt_properties_count(languages); ++i) {
            EXPECT_STREQ(mlt_properties_get_name(languages, i), std::to_string(i).c_str());
            found.push_back(mlt_properties_get_value(languages, i));
        }
        EXPECT_EQ(found, c.expected) << (c.language ? c.language : "") << " " << (c.lang ? c.lang : "");
        EXPECT_EQ(mlt_repository_languages(repository), languages) << "built once";
        mlt_repository_close(repository);
    }
}

TEST_F(RepositoryTest, PresetsAreCollectedFromTheFolderTree)
{
    SavedVariables saved{"MLT_PRESETS_PATH"};
    Write("presets/top", "a=1\n");
    Write("presets/consumer/avformat/youtube", "f=mp4\nvcodec=libx264\n");
    Write("presets/consumer/avformat/.hidden", "x=1\n");
    Write("presets/consumer/avformat/backup~", "x=1\n");
    Write("presets/consumer/avformat/empty", "# only a comment\n");
    Write("presets/.git/config", "x=1\n");
    setenv("MLT_PRESETS_PATH", (folder_ / "presets").c_str(), 1);

    mlt_properties presets = mlt_repository_presets();
    std::map<std::string, int> found;
    for (int i = 0; i < mlt_properties_count(presets); ++i)
        found[mlt_properties_get_name(presets, i)] =
            mlt_properties_count(static_cast<mlt_properties>(mlt_properties_get_data_at(presets, i, nullptr)));
    EXPECT_EQ(found, (std::map<std::string, int>{{"top", 1}, {"consumer/avformat/youtube", 2}}));
    mlt_properties_close(presets);

    setenv("MLT_PRESETS_PATH", (folder_ / "missing").c_str(), 1);
    presets = mlt_repository_presets();
    EXPECT_EQ(mlt_properties_count(presets), 0);
    mlt_properties_close(presets);
}

TEST_F(RepositoryTest, PresetsFolderFollowsTheEngineData)
{
    SavedVariables saved{"MLT_PRESETS_PATH", "MLT_DATA"};
    unsetenv("MLT_PRESETS_PATH");
    setenv("MLT_DATA", folder_.c_str(), 1);
    Write("presets/filter/volume/loud", "gain=2\n");
    mlt_factory_init(nullptr);
    mlt_properties presets = mlt_repository_presets();
    EXPECT_NE(mlt_properties_get_data(presets, "filter/volume/loud", nullptr), nullptr);
    mlt_properties_close(presets);
    mlt_factory_close();
}

TEST_F(RepositoryTest, ModuleLibrariesNeedTheirMarkAndExport)
{
    // A real shared library without the export, under a marked name; a marked file that is no
    // library; and an unmarked file, which must not even be opened.
    fs::create_symlink("/lib/x86_64-linux-gnu/libm.so.6", folder_ / "libmtmd_plain.so");
    Write("libmtmd_broken.so", "not a library");
    Write("other.so", "not a library");
    const std::string plain = (folder_ / "libmtmd_plain.so").string();
    const std::string broken = (folder_ / "libmtmd_broken.so").string();
    const std::string other = (folder_ / "other.so").string();

    mlt_deque paths = mlt_deque_init();
    for (const std::string *path : {&plain, &broken, &other})
        mlt_deque_push_back(paths, const_cast<char *>(path->c_str()));
    g_log.clear();
    mlt_repository_load_library(repository_, paths);
    EXPECT_EQ(mlt_deque_count(paths), 3) << "the caller's queue is left as it was";

    EXPECT_TRUE(logged("32 dlopening \"" + other + "\"\n"));
    EXPECT_TRUE(logged("16 skipping lib " + other));
    EXPECT_TRUE(logged("16 failed to dlopen " + broken + "\n"));
    EXPECT_FALSE(logged("16 failed to dlopen " + plain + "\n"));
    EXPECT_FALSE(logged("16 failed to dlopen " + other + "\n"));
    mlt_properties bag = reinterpret_cast<mlt_properties>(repository_);
    EXPECT_EQ(mlt_properties_get_data(bag, plain.c_str(), nullptr), nullptr) << "no export, not kept";

    mlt_deque empty = mlt_deque_init();
    g_log.clear();
    mlt_repository_load_library(repository_, empty);
    EXPECT_TRUE(logged("16 lib queue is empty!!!"));
    mlt_repository_load_library(repository_, nullptr);
    mlt_repository_load_library(nullptr, paths);
    mlt_deque_close(empty);
    mlt_deque_close(paths);
}

#ifdef QELT_TEST_MODULE_FOLDER
TEST(RepositoryModules, FolderModulesRegisterTheirServices)
{
    mlt_repository repository = mlt_repository_init(QELT_TEST_MODULE_FOLDER);
    ASSERT_NE(repository, nullptr);
    auto filter = static_cast<mlt_properties>(
        mlt_repository_create(repository, nullptr, mlt_service_filter_type, "module_filter", nullptr));
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(mlt_properties_get(filter, "made_by"), "module");
    mlt_properties_close(filter);
    mlt_repository_close(repository);
}
#endif

} // namespace
