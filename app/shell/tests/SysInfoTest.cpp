#include "SysInfo.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QVariant>

namespace {

struct ChipCase
{
    const char *brand;
    int expected;
};

TEST(SysInfoTest, BrandTextsFallIntoTheirChipClasses)
{
    const ChipCase cases[] = {
        {"Apple M1", SysInfo::IntelOrM1Chip},
        {"Apple M1 Pro", SysInfo::IntelOrM1Chip},
        {"Apple M1 Ultra", SysInfo::IntelOrM1Chip},
        {"Apple M2", SysInfo::AppleBaseChip},
        {"Apple M3 Max", SysInfo::AppleProChip},
        {"Apple M4 Ultra", SysInfo::AppleProChip},
        {"Apple M4 Pro", SysInfo::AppleProChip},
        {"Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz", SysInfo::IntelOrM1Chip},
        {"  APPLE M2 \n", SysInfo::AppleBaseChip},
        {"AMD Ryzen 9 7950X 16-Core Processor", SysInfo::UnknownChip},
        {"", SysInfo::UnknownChip},
    };
    for (const ChipCase &c : cases) {
        EXPECT_EQ(SysInfo::chipTypeFor(SysInfo::normalizedBrand(QString::fromLatin1(c.brand))), c.expected) << c.brand;
    }
}

TEST(SysInfoTest, BrandComesFromTheFirstModelName)
{
    const QByteArray cpuInfo = "processor\t: 0\n"
                               "vendor_id\t: GenuineIntel\n"
                               "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
                               "flags\t\t: fpu vme\n"
                               "\n"
                               "processor\t: 1\n"
                               "model name\t: Something else\n";
    const QString brand = SysInfo::brandFromCpuInfo(cpuInfo);
    EXPECT_EQ(SysInfo::normalizedBrand(brand), QStringLiteral("intel(r) xeon(r) cpu @ 2.20ghz"));
    EXPECT_EQ(SysInfo::brandFromCpuInfo("processor\t: 0\nBogoMIPS\t: 48.00\n"), QString());
}

TEST(SysInfoTest, InstanceReportsTheNormalisedBrandAndLiveSystemFacts)
{
    const SysInfo *info = SysInfo::getInstance();
    const QString chip = info->getMacChipString();
    EXPECT_EQ(chip, SysInfo::normalizedBrand(chip));
    EXPECT_EQ(info->getMacChipType(), SysInfo::chipTypeFor(chip));
    EXPECT_EQ(info->kernelType(), QSysInfo::kernelType());
    EXPECT_EQ(info->currentCpuArchitecture(), QSysInfo::currentCpuArchitecture());
    EXPECT_EQ(info->property("machineHostName").toString(), QSysInfo::machineHostName());
}

} // namespace
