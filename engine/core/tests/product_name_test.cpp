// The device table folds identifiers onto product codes.

#include "ProductName.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(ProductName, TableHoldsElevenIdentifiersInSixProducts)
{
    const auto &table = ProductName::deviceNameDict();
    EXPECT_EQ(table.size(), 11u);
    std::map<std::string, int> perCode;
    for (const auto &[identifier, code] : table)
        ++perCode[code];
    const std::map<std::string, int> expected = {
        {ProductName::kProductCode360Camera, 3},     {ProductName::kProductCodePanoCamera2, 3},
        {ProductName::kProductCodePanoDrone, 2},     {ProductName::kProductCode360CameraLite, 1},
        {ProductName::kProductCodeKestrel3, 1},      {ProductName::kProductCodeKestrel2, 1},
    };
    EXPECT_EQ(perCode, expected);
    EXPECT_EQ(std::string(ProductName::kProductCodeNotSet).size(), 7u);
    EXPECT_EQ(&table, &ProductName::deviceNameDict());
}

TEST(ProductName, EveryIdentifierMapsToItsCodeAndPanoramaFollowsTheCode)
{
    const std::set<std::string> panoramic = {ProductName::kProductCode360Camera, ProductName::kProductCodePanoCamera2,
                                             ProductName::kProductCodePanoDrone};
    for (const auto &[identifier, code] : ProductName::deviceNameDict()) {
        EXPECT_EQ(ProductName::productMappingName(identifier), code);
        EXPECT_EQ(ProductName::productMappingName(identifier.c_str()), code);
        EXPECT_EQ(ProductName::isPanoramaProduct(identifier.c_str()), panoramic.count(code) == 1) << identifier;
    }
}

TEST(ProductName, KnownIdentifiersOfEachKind)
{
    struct Case
    {
        const char *identifier;
        const char *code;
        bool panorama;
    };
    const Case cases[] = {
        {"QELT 360", "60.4.0", true},
        {"QELT Kestrel3", "35.9.0", false},
        {"RFD817", "81.7.0", true},
        {"TZM738", "73.8.0", true},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(ProductName::productMappingName(entry.identifier), entry.code);
        EXPECT_EQ(ProductName::isPanoramaProduct(entry.identifier), entry.panorama) << entry.identifier;
    }
}

TEST(ProductName, UnknownIdentifiersGetTheFallbackCode)
{
    for (const char *identifier : {"qelt 360", "QELT 360 ", "QELT", "", "TZM60"}) {
        EXPECT_EQ(ProductName::productMappingName(identifier), "not-set") << '"' << identifier << '"';
        EXPECT_FALSE(ProductName::isPanoramaProduct(identifier)) << '"' << identifier << '"';
    }
    EXPECT_EQ(ProductName::productMappingName(static_cast<const char *>(nullptr)), "not-set");
    EXPECT_FALSE(ProductName::isPanoramaProduct(nullptr));
}

} // namespace
