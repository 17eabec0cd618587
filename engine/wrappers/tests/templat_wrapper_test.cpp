// Mlt::Templat: dramas built from template files with the host's clips, the references the
// wrappers hold, and the edits reaching the template layer.
#include "text/tests/templat_test_support.h"

#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"
#include "wrappers/MltProperties.h"
#include "wrappers/MltTemplat.h"

#include <memory>

namespace {

using namespace templat_test;

class TemplatWrapperTest : public TemplatFixture
{
  protected:
    void SetUp() override
    {
        TemplatFixture::SetUp();
        path_ = Write("wrapped.json", version3({track({fragment("a"), fragment("b")})}));
        profile = std::make_unique<Mlt::Profile>(profile_);
    }

    void TearDown() override
    {
        wrapped.clear();
        profile.reset();
        TemplatFixture::TearDown();
    }

    Mlt::Producer **Wrap(const std::vector<mlt_producer> &clips)
    {
        for (mlt_producer clip : clips)
            wrapped.push_back(std::make_unique<Mlt::Producer>(clip));
        pointers.clear();
        for (auto &producer : wrapped)
            pointers.push_back(producer.get());
        return pointers.data();
    }

    static int Refs(mlt_producer clip) { return mlt_properties_ref_count(mlt_producer_properties(clip)); }

    std::string path_;
    std::unique_ptr<Mlt::Profile> profile;
    std::vector<std::unique_ptr<Mlt::Producer>> wrapped;
    std::vector<Mlt::Producer *> pointers;
};

TEST_F(TemplatWrapperTest, FilesThatCannotBeParsedAndRefusedClipsGiveNothing)
{
    mlt_producer good = Clip(30000);
    mlt_producer tooShort = Clip(kFrame - 1);
    Mlt::Producer **producers = Wrap({good, tooShort});
    EXPECT_EQ(Refs(good), 2);
    const std::string missing = (folder_ / "missing.json").string();
    EXPECT_EQ(Mlt::Templat::parse_templat(missing.c_str()), nullptr);
    EXPECT_EQ(Mlt::Templat::templat(profile.get(), producers, 2, missing.c_str()), nullptr);
    EXPECT_EQ(Mlt::Templat::templat(profile.get(), producers, 2, path_.c_str()), nullptr);
    EXPECT_EQ(Refs(good), 2);
    EXPECT_EQ(Refs(tooShort), 2);
}

TEST_F(TemplatWrapperTest, TheTemplatHoldsTheOnlyReferenceToItsDrama)
{
    mlt_producer first = Clip(30000);
    std::unique_ptr<Mlt::Templat> templat(
        Mlt::Templat::templat(profile.get(), Wrap({first, Clip(30000)}), 2, path_.c_str()));
    ASSERT_NE(templat, nullptr);
    mlt_drama drama = templat->get_drama();
    mlt_properties bag = mlt_drama_properties(drama);
    EXPECT_EQ(mlt_properties_ref_count(bag), 1);
    EXPECT_EQ(mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0), 2);
    // The tree parsed for it lives on with the drama alone.
    auto tree = static_cast<mlt_properties>(mlt_properties_get_data(bag, "json_properties", nullptr));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(mlt_properties_ref_count(tree), 1);

    mlt_properties_inc_ref(bag);
    const int clipRefs = Refs(first);
    templat.reset();
    EXPECT_EQ(mlt_properties_ref_count(bag), 1);
    mlt_drama_close(drama);
    EXPECT_LT(Refs(first), clipRefs);
}

TEST_F(TemplatWrapperTest, ParsedTemplatesStayTheCallersAndEditsReturnTheLayersCodes)
{
    std::unique_ptr<Mlt::Properties> parsed(Mlt::Templat::parse_templat(path_.c_str()));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->ref_count(), 1);
    std::unique_ptr<Mlt::Templat> templat(
        Mlt::Templat::create_templat(parsed.get(), profile.get(), Wrap({Clip(30000)}), 1));
    ASSERT_NE(templat, nullptr);
    EXPECT_EQ(parsed->ref_count(), 2);

    Mlt::Producer added(Clip(30000));
    EXPECT_EQ(Mlt::Templat::replace_video(templat.get(), &added, -1), 6);
    EXPECT_EQ(Mlt::Templat::replace_video(nullptr, &added, 0), 6);
    EXPECT_EQ(Mlt::Templat::add_video(templat.get(), nullptr, 1), 6);
    EXPECT_EQ(Mlt::Templat::add_video(templat.get(), &added, 1), 0);
    EXPECT_EQ(templat->track_producer_count(mlt_drama_tractor_video, 0), 2);
    EXPECT_EQ(Mlt::Templat::sync_playtime_to_video(templat.get(), parsed.get()), 0);

    const fs::path written = folder_ / "written.tpl";
    templat->serialize_to_template(written.c_str(), "Mine");
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(fs::file_size(written) % 16, 0u);

    templat.reset();
    EXPECT_EQ(parsed->ref_count(), 1);
}

} // namespace
