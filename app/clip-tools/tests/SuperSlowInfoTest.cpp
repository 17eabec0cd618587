#include "SuperSlowInfo.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

bool equal(const SuperSlowInfo &a, const SuperSlowInfo &b)
{
    return a.enable == b.enable && a.range == b.range && a.speedLevel == b.speedLevel && a.curve == b.curve &&
           a.superSlowCurve == b.superSlowCurve && a.superSlowRange == b.superSlowRange &&
           a.highNightPos == b.highNightPos;
}

TEST(SuperSlowInfoTest, DefaultRecordWritesItsDefaultsAndNoCurve)
{
    QJsonObject json{{"other", 1}, {"enable", true}};
    SuperSlowInfo().fillJsonObject(&json);
    EXPECT_EQ(json, parse(R"({"other": 1, "enable": false, "range": -1, "speedLevel": -1, "highNightPos": -1,
                              "superSlowRange": {"start": 0, "end": 0}})"));
    SuperSlowInfo().fillJsonObject(nullptr);
    EXPECT_TRUE(equal(*SuperSlowInfo::loadFromJsonObject(QJsonObject()), SuperSlowInfo()));
}

TEST(SuperSlowInfoTest, WrittenRecordReadsBackEqual)
{
    SuperSlowInfo info;
    info.enable = true;
    info.range = 3;
    info.speedLevel = 2;
    info.curve = "0=1.00;15000=0.25;";
    info.superSlowCurve = {{0, 1.0}, {15000, 0.25}, {105000, 0.25}, {120000, 1.0}};
    info.superSlowRange = {15000, 105000};
    info.highNightPos = 5000000000LL;
    QJsonObject json;
    info.fillJsonObject(&json);
    EXPECT_TRUE(equal(*SuperSlowInfo::loadFromJsonObject(json), info));

    // A copy shares nothing with its source.
    SuperSlowInfo copy = info;
    copy.superSlowCurve.pop_back();
    copy.curve.clear();
    EXPECT_EQ(info.superSlowCurve.size(), 4u);
    EXPECT_FALSE(info.curve.isEmpty());
}

TEST(SuperSlowInfoTest, KeysAreReadAsFarAsTheyAreUsable)
{
    struct Case
    {
        const char *json;
        std::function<bool(const SuperSlowInfo &)> check;
    };
    const Case cases[] = {
        {R"({"superSlowRange": {"start": 5}})", [](const SuperSlowInfo &i) { return i.superSlowRange == std::pair<qint64, qint64>{0, 0}; }},
        {R"({"superSlowRange": {"start": "12", "end": "340"}})", [](const SuperSlowInfo &i) { return i.superSlowRange == std::pair<qint64, qint64>{12, 340}; }},
        {R"({"speedLevel": 2.7, "range": 3.5})", [](const SuperSlowInfo &i) { return i.speedLevel == 2 && i.range == 0; }},
        {R"({"highNightPos": "9000"})", [](const SuperSlowInfo &i) { return i.highNightPos == 9000; }},
        {R"({"enable": 1, "curve": 7})", [](const SuperSlowInfo &i) { return !i.enable && i.curve.isEmpty(); }},
        {R"({"superSlowCurve": [{"position": 0, "value": 1}, 5, {"position": "100", "value": 0.5},
                                {"position": 200}, {"position": 300, "value": "x"}]})",
         [](const SuperSlowInfo &i) {
             return i.superSlowCurve == std::vector<std::pair<qint64, double>>{{0, 1.0}, {100, 0.5}, {300, 0.0}};
         }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.check(*SuperSlowInfo::loadFromJsonObject(parse(c.json)))) << c.json;
}

} // namespace
