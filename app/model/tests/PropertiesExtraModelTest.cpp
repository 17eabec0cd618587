#include "PropertiesExtraModel.h"

#include "MessageCapture.h"
#include "ZKSingleSource.h"

#include "mlt_factory.h"
#include "mlt_producer.h"

#include "wrappers/MltProperties.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QVariantMap item(const QString &name, const QVariant &value, int code)
{
    return {{PropertiesExtraModel::PARA_ITEM_NAME_KEY, name},
            {PropertiesExtraModel::PARA_ITEM_VALUE_KEY, value},
            {PropertiesExtraModel::PARA_ITEM_VALUE_TYPE_KEY, code}};
}

// Through text, as the project file carries it.
std::shared_ptr<PropertiesExtraModel> roundTrip(const PropertiesExtraModel &model)
{
    QJsonObject json;
    model.fillJsonObject(&json);
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    auto loaded = std::make_shared<PropertiesExtraModel>();
    PropertiesExtraModel::loadFromJsonObject(loaded, back);
    return loaded;
}

TEST(PropertiesExtraModelTest, NamesAreUniquePerTypeCode)
{
    PropertiesExtraModel model;
    model.setIntValue("eof", 1);
    model.setIntValue("eof", 0);
    EXPECT_EQ(model.para().size(), 1);
    EXPECT_EQ(model.getInt("eof"), 0);
    EXPECT_TRUE(model.existAtKey("eof"));

    model.setIntValue("x", 2);
    model.setDoubleValue("x", 1.5);
    EXPECT_EQ(model.para().size(), 3);
    EXPECT_EQ(model.getInt("x"), 2);
    EXPECT_DOUBLE_EQ(model.getDouble("x"), 1.5);
    EXPECT_TRUE(model.getString("x").isEmpty());
    model.removeNamePara("x");
    EXPECT_EQ(model.getInt("x"), 0);
    EXPECT_DOUBLE_EQ(model.getDouble("x"), 1.5);
    EXPECT_EQ(model.getInt("X"), 0) << "names compare case-sensitively";
}

TEST(PropertiesExtraModelTest, SignalsFollowTheirOwnRules)
{
    PropertiesExtraModel model;
    int paraChanges = 0;
    int volumeChanges = 0;
    QObject::connect(&model, &PropertiesExtraModel::paraChanged, [&] { ++paraChanges; });
    QObject::connect(&model, &PropertiesExtraModel::volumeChanged, [&] { ++volumeChanges; });
    model.setVolume(1.0);
    model.setVolume(1.0);
    model.setCurveVolume("c");
    model.setIntValue("i", 3);
    EXPECT_EQ(volumeChanges, 2);
    EXPECT_EQ(paraChanges, 0);
    model.setPara(model.para());
    EXPECT_EQ(paraChanges, 0);
    model.setPara({});
    EXPECT_EQ(paraChanges, 1);
}

TEST(PropertiesExtraModelTest, IncompleteItemsAreKeptButSkipped)
{
    PropertiesExtraModel model;
    QVariantMap partial{{PropertiesExtraModel::PARA_ITEM_NAME_KEY, "n"}, {PropertiesExtraModel::PARA_ITEM_VALUE_KEY, 1}};
    model.setPara({partial, item("odd", 5, 3)});
    EXPECT_FALSE(model.existAtKey("n"));
    model.setIntValue("n", 4);
    EXPECT_EQ(model.para().size(), 3);

    QJsonObject json;
    model.fillJsonObject(&json);
    const QJsonArray para = json.value("para").toArray();
    ASSERT_EQ(para.size(), 1) << "neither the incomplete item nor code 3 is written";
    EXPECT_EQ(para.at(0).toObject().value("name"), QJsonValue("n"));

    testing_support::MessageCapture capture;
    model.printInfo();
    EXPECT_EQ(capture.count("[Model]   para.count: 3"), 1);
    EXPECT_EQ(capture.count("[Model]     para["), 2);
}

TEST(PropertiesExtraModelTest, JsonRoundTripKeepsCodesAndWideValues)
{
    PropertiesExtraModel model;
    model.setIntValue("eof", 1);
    model.setVolume(0.5);
    model.setCurveVolume("0=1;100=0.5");
    model.setInt64Value("n", 5000000000LL);
    model.setStringValue("label", "ä b");
    const auto back = roundTrip(model);
    EXPECT_EQ(back->para(), model.para());
    EXPECT_EQ(back->getInt64("n"), 5000000000LL);

    // A file written elsewhere with a wide number under code 8.
    auto loaded = std::make_shared<PropertiesExtraModel>();
    const QJsonObject json = QJsonDocument::fromJson(R"({"para":[{"name":"n","value_type":8,"value":5000000000},
        {"name":"bad","value_type":1}, 7, {"name":"s","value_type":4,"value":3}]})").object();
    PropertiesExtraModel::loadFromJsonObject(loaded, json);
    EXPECT_EQ(loaded->getInt64("n"), 5000000000LL);
    EXPECT_FALSE(loaded->existAtKey("bad"));
    EXPECT_TRUE(loaded->existAtKey("s"));
    EXPECT_TRUE(loaded->getString("s").isEmpty()) << "a value of the wrong JSON type reads as empty";
}

TEST(PropertiesExtraModelTest, LoadingUpdatesInsteadOfClearing)
{
    auto model = std::make_shared<PropertiesExtraModel>();
    model->setVolume(1.0);
    model->setIntValue("keep", 7);
    PropertiesExtraModel::loadFromJsonObject(model, QJsonObject{{"para", QJsonArray{QJsonObject{
                                                                     {"name", "volume"}, {"value_type", 2}, {"value", 0.25}}}}});
    EXPECT_DOUBLE_EQ(model->volume(), 0.25);
    EXPECT_EQ(model->getInt("keep"), 7);
    EXPECT_EQ(model->para().size(), 2);
    PropertiesExtraModel::loadFromJsonObject(model, QJsonObject{{"para", 3}});
    PropertiesExtraModel::loadFromJsonObject(nullptr, QJsonObject{});
    EXPECT_EQ(model->para().size(), 2);
}

TEST(PropertiesExtraModelTest, CopyAlwaysHoldsVolumeItems)
{
    PropertiesExtraModel source;
    source.setPara({item("odd", 5, 3)});
    source.setIntValue("eof", 1);
    const PropertiesExtraModel copy(source);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.getInt("eof"), 1);
    EXPECT_DOUBLE_EQ(copy.volume(), 0.0);
    EXPECT_TRUE(copy.existAtKey("volume"));
    EXPECT_TRUE(copy.existAtKey("curve_volume"));
    EXPECT_FALSE(copy.existAtKey("odd"));
}

TEST(PropertiesExtraModelTest, CurveVolumeOverridesVolumeOnTheEngineObject)
{
    const struct {
        const char *curve;
        const char *expectedVolume;
    } cases[] = {{"0=1;50=0.2", "0=1;50=0.2"}, {"", "0.5"}};
    for (const auto &c : cases) {
        PropertiesExtraModel model;
        model.setVolume(0.5);
        model.setCurveVolume(c.curve);
        model.setInt64Value("big", 5000000000LL);
        model.setStringValue("name", "clip");
        Mlt::Properties target;
        model.paraAttachToObject(target);
        EXPECT_STREQ(target.get("volume"), c.expectedVolume);
        EXPECT_EQ(target.get("curve_volume"), nullptr);
        EXPECT_EQ(target.get_int64("big"), 5000000000LL);
        EXPECT_STREQ(target.get("name"), "clip");
    }
}

TEST(PropertiesExtraModelTest, ItemsReachEveryProducerOfAnEngineSource)
{
    mlt_factory_init(nullptr);
    {
        auto profile = std::make_shared<ZKProfile>();
        mlt_producer raw = mlt_producer_new(profile->get_profile());
        auto producer = std::make_shared<Mlt::Producer>(raw);
        mlt_producer_close(raw);
        ZKSingleSource source(profile, producer->get_producer());
        PropertiesExtraModel model;
        model.setIntValue("eof", 1);
        model.setInt64Value("big", 5000000000LL);
        model.setVolume(0.5);
        testing_support::MessageCapture quiet;
        model.paraAttachToObject(source);
        EXPECT_EQ(producer->get_int("eof"), 1);
        EXPECT_EQ(producer->get_int64("big"), 5000000000LL);
        EXPECT_DOUBLE_EQ(producer->get_double("volume"), 0.5);
    }
    mlt_factory_close();
}

TEST(PropertiesExtraModelTest, EmptyModelLogsOnlyItsVolume)
{
    testing_support::MessageCapture capture;
    PropertiesExtraModel().printInfo();
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_TRUE(capture.messages().at(0).startsWith("[Model]   volume: 0"));
}

} // namespace
