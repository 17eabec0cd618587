#include "SysInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <initializer_list>
#include <mutex>

namespace {
const char *const kCpuInfoPath = "/proc/cpuinfo";

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}
} // namespace

SysInfo *SysInfo::getInstance()
{
    static std::once_flag once;
    static SysInfo *instance = nullptr;
    std::call_once(once, [] { instance = new SysInfo(); });
    return instance;
}

SysInfo::SysInfo()
{
    // Read directly rather than through a shell: the kernel lists every processor, and the
    // first one's name stands for the machine.
    QFile cpuInfo(QString::fromLatin1(kCpuInfoPath));
    if (!cpuInfo.open(QIODevice::ReadOnly)) {
        return;
    }
    m_chipString = normalizedBrand(brandFromCpuInfo(cpuInfo.readAll()));
    m_chipType = chipTypeFor(m_chipString);
}

QString SysInfo::brandFromCpuInfo(const QByteArray &cpuInfo)
{
    for (const QByteArray &line : cpuInfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "model name") {
            continue;
        }
        return QString::fromUtf8(line.mid(colon + 1));
    }
    return QString();
}

QString SysInfo::normalizedBrand(const QString &brand)
{
    return brand.toLower().trimmed();
}

int SysInfo::chipTypeFor(const QString &chipString)
{
    const bool tiered = containsAny(chipString, {"pro", "max", "ultra"});
    const bool appleM1 = chipString.contains(QLatin1String("apple m1"));
    const bool appleM2Up = containsAny(chipString, {"apple m2", "apple m3", "apple m4"});

    // Later rules overwrite earlier ones, which is what makes any M1 (even a Pro) class 3.
    int type = UnknownChip;
    if (tiered && (appleM1 || appleM2Up)) {
        type = AppleProChip;
    }
    if (chipString.contains(QLatin1String("intel")) || appleM1) {
        type = IntelOrM1Chip;
    }
    if (appleM2Up && !tiered) {
        type = AppleBaseChip;
    }
    return type;
}

int SysInfo::getMacChipType() const
{
    return m_chipType;
}

QString SysInfo::getMacChipString() const
{
    return m_chipString;
}

QString SysInfo::machineHostName() const
{
    return QSysInfo::machineHostName();
}

QString SysInfo::prettyProductName() const
{
    return QSysInfo::prettyProductName();
}

QString SysInfo::kernelType() const
{
    return QSysInfo::kernelType();
}

QString SysInfo::kernelVersion() const
{
    return QSysInfo::kernelVersion();
}

QString SysInfo::productType() const
{
    return QSysInfo::productType();
}

QString SysInfo::productVersion() const
{
    return QSysInfo::productVersion();
}

QString SysInfo::currentCpuArchitecture() const
{
    return QSysInfo::currentCpuArchitecture();
}

QString SysInfo::buildCpuArchitecture() const
{
    return QSysInfo::buildCpuArchitecture();
}

QString SysInfo::applicationVersion() const
{
    return QCoreApplication::applicationVersion();
}
