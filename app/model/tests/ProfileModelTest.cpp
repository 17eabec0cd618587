#include "ProfileModel.h"
#include "PropertiesExtraModel.h"

#include "mlt_factory.h"
#include "mlt_profile.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(ProfileModelTest, DefaultsAreTheStandardProfile)
{
    const ProfileModel model;
    EXPECT_EQ(model.channels(), 2);
    EXPECT_EQ(model.frequency(), 48000);
    EXPECT_EQ(model.framerate(), 30);
    EXPECT_EQ(model.width(), 1920);
    EXPECT_EQ(model.height(), 1080);
    EXPECT_EQ(model.bitrate(), 0);
    EXPECT_EQ(model.colorDepth(), 8);
    EXPECT_EQ(model.colorSpace(), 65793);
    EXPECT_EQ(model.canvasRadioType(), 5);
    EXPECT_FALSE(model.preciseStitcher() || model.canvasManualChanged() || model.dolbyVision());
}

TEST(ProfileModelTest, CopyTakesOnlyTheFormat)
{
    ProfileModel model;
    model.setChannels(6);
    model.setFramerate(60);
    model.setFrequency(44100);
    model.setWidth(3840);
    model.setHeight(2160);
    model.setColorSpace(ProfileModel::HDR_BT2020_HLG);
    model.setBitrate(20000000);
    model.setColorDepth(10);
    model.setDolbyVision(true);
    model.setCanvasRadioType(4);
    const ProfileModel copy(model);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.channels(), 6);
    EXPECT_EQ(copy.framerate(), 60);
    EXPECT_EQ(copy.frequency(), 44100);
    EXPECT_EQ(copy.width(), 3840);
    EXPECT_EQ(copy.height(), 2160);
    EXPECT_TRUE(copy.isHdr());
    EXPECT_EQ(copy.bitrate(), 0);
    EXPECT_EQ(copy.colorDepth(), 8);
    EXPECT_FALSE(copy.dolbyVision());
    EXPECT_EQ(copy.canvasRadioType(), 5);
}

TEST(ProfileModelTest, SettersSignalOnlyChanges)
{
    ProfileModel model;
    int width = 0;
    int space = 0;
    QObject::connect(&model, &ProfileModel::widthChanged, [&] { ++width; });
    QObject::connect(&model, &ProfileModel::colorSpaceChanged, [&] { ++space; });
    model.setWidth(1920);
    model.setColorSpace(65793);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(space, 0);
    model.setWidth(1280);
    model.setColorSpace(ProfileModel::HDR_BT2020_HLG);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(space, 1);
}

TEST(ProfileModelTest, JsonRoundTripKeepsTheSavedFieldsOnly)
{
    ProfileModel model;
    model.setChannels(1);
    model.setFrequency(44100);
    model.setFramerate(25);
    model.setWidth(2880);
    model.setHeight(2880);
    model.setBitrate(5000000000LL);
    model.setPreciseStitcher(true);
    model.setCanvasRadioType(1);
    model.setCanvasManualChanged(true);
    model.setColorSpace(ProfileModel::HDR_BT2020_HLG);
    model.setColorDepth(10);
    model.setDeNoiseType(1);
    model.setDolbyVision(true);
    QJsonObject json;
    model.fillJsonObject(&json);
    model.fillJsonObject(nullptr);
    const auto read = ProfileModel::loadFromJsonObject(json);
    EXPECT_EQ(read->channels(), 1);
    EXPECT_EQ(read->frequency(), 44100);
    EXPECT_EQ(read->framerate(), 25);
    EXPECT_EQ(read->width(), 2880);
    EXPECT_EQ(read->height(), 2880);
    EXPECT_EQ(read->bitrate(), 5000000000LL);
    EXPECT_TRUE(read->preciseStitcher());
    EXPECT_EQ(read->canvasRadioType(), 1);
    EXPECT_TRUE(read->canvasManualChanged());
    EXPECT_TRUE(read->isHdr());
    EXPECT_TRUE(read->is10bitDepth());
    EXPECT_EQ(read->deNoiseType(), 0);
    EXPECT_FALSE(read->dolbyVision());
}

TEST(ProfileModelTest, MissingOrMistypedKeysGiveZeroOrTheDefault)
{
    const auto empty = ProfileModel::loadFromJsonObject({});
    EXPECT_EQ(empty->channels(), 0);
    EXPECT_EQ(empty->frequency(), 0);
    EXPECT_EQ(empty->framerate(), 0);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(empty->colorDepth(), 8);
    EXPECT_EQ(empty->colorSpace(), 65793);
    EXPECT_EQ(empty->bitrate(), 0);
    EXPECT_EQ(empty->canvasRadioType(), 5);

    const auto odd = ProfileModel::loadFromJsonObject(
        {{"colorDepth", 10}, {"framerate", 29.97}, {"enableDolbyVision", true}, {"denoiseType", 1}});
    EXPECT_TRUE(odd->is10bitDepth());
    EXPECT_EQ(odd->framerate(), 0);
    EXPECT_TRUE(odd->dolbyVision());
    EXPECT_EQ(odd->deNoiseType(), 1);
}

class ProfileModelEngineTest : public testing::Test
{
protected:
    void SetUp() override { mlt_factory_init(nullptr); }
    void TearDown() override { mlt_factory_close(); }
};

TEST_F(ProfileModelEngineTest, EngineProfileCarriesTheModel)
{
    struct Case
    {
        int colorDepth;
        int colorSpace;
        bool dolbyVision;
        int engineColorSpace; // 0: the engine's own
        int engineColorDepth; // 0: the engine's own
    };
    const Case cases[] = {
        {8, ProfileModel::SDR_Rec709, false, ProfileModel::SDR_Rec709, 8},
        {10, ProfileModel::SDR_Rec709, true, ProfileModel::HDR_BT2020_HLG, 10},
        {10, 0, true, ProfileModel::HDR_BT2020_HLG, 10},
        {0, 0, false, 0, 0},
    };
    const ZKProfile engineDefault;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colorSpace);
        ProfileModel model;
        model.setChannels(6);
        model.setFrequency(44100);
        model.setFramerate(60);
        model.setWidth(3840);
        model.setHeight(1920);
        model.setColorDepth(c.colorDepth);
        model.setColorSpace(c.colorSpace);
        model.setDolbyVision(c.dolbyVision);
        const auto profile = model.createZKProfile();
        ASSERT_NE(profile, nullptr);
        const mlt_profile engine = profile->get_profile();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->channels, 6);
        EXPECT_EQ(engine->frequency, 44100);
        EXPECT_EQ(profile->width(), 3840);
        EXPECT_EQ(profile->height(), 1920);
        EXPECT_EQ(profile->frame_rate_num(), 30000);
        EXPECT_EQ(profile->frame_rate_den(), 500);
        EXPECT_EQ(profile->colorspace(), c.engineColorSpace ? c.engineColorSpace : engineDefault.colorspace());
        EXPECT_EQ(profile->color_depth(), c.engineColorDepth ? c.engineColorDepth : engineDefault.color_depth());
        // The engine profile is a snapshot.
        model.setWidth(640);
        EXPECT_EQ(profile->width(), 3840);
    }
}

TEST_F(ProfileModelEngineTest, DefaultEngineProfileOfTheNamedValues)
{
    const auto profile = PropertiesExtraModel::defalutProifle();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->width(), 1920);
    EXPECT_EQ(profile->height(), 1080);
    EXPECT_EQ(profile->frame_rate_den(), 1000);
    EXPECT_EQ(profile->colorspace(), ProfileModel::SDR_Rec709);
    EXPECT_EQ(profile->get_profile()->frequency, 48000);
    EXPECT_EQ(profile->get_profile()->channels, 2);
}

} // namespace
