#include "LocationManager.h"

#include <gtest/gtest.h>

namespace {

TEST(LocationManagerTest, EUMembersAndUnknownCountriesCountAsEU)
{
    for (const char *code : {"DE", "FR", "SE", "HR", "CY", ""}) {
        EXPECT_TRUE(LocationManager::isEUCountry(QString::fromLatin1(code))) << code;
    }
    for (const char *code : {"US", "CN", "GB", "CH", "NO"}) {
        EXPECT_FALSE(LocationManager::isEUCountry(QString::fromLatin1(code))) << code;
    }
}

} // namespace
