#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Facts about the machine and the application for the user interface, and the coarse class of
// the processor that other code tunes its defaults by.
class SysInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString machineHostName READ machineHostName CONSTANT)
    Q_PROPERTY(QString prettyProductName READ prettyProductName CONSTANT)
    Q_PROPERTY(QString kernelType READ kernelType CONSTANT)
    Q_PROPERTY(QString kernelVersion READ kernelVersion CONSTANT)
    Q_PROPERTY(QString productType READ productType CONSTANT)
    Q_PROPERTY(QString productVersion READ productVersion CONSTANT)
    Q_PROPERTY(QString currentCpuArchitecture READ currentCpuArchitecture CONSTANT)
    Q_PROPERTY(QString buildCpuArchitecture READ buildCpuArchitecture CONSTANT)
    Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT)

public:
    // Processor classes. A processor that no rule recognises (or that could not be read) keeps
    // UnknownChip.
    enum ChipType {
        UnknownChip = 0,
        AppleBaseChip = 1, // Apple M2, M3 or M4 without Pro, Max or Ultra
        AppleProChip = 2, // Apple M2, M3 or M4 Pro, Max or Ultra
        IntelOrM1Chip = 3, // Intel, or any Apple M1
    };

    // Created on first use, which reads the processor's name once.
    static SysInfo *getInstance();

    int getMacChipType() const;
    // The processor's name in lower case without surrounding blanks; empty when unknown.
    QString getMacChipString() const;

    QString machineHostName() const;
    QString prettyProductName() const;
    QString kernelType() const;
    QString kernelVersion() const;
    QString productType() const;
    QString productVersion() const;
    QString currentCpuArchitecture() const;
    QString buildCpuArchitecture() const;
    QString applicationVersion() const;

    // The processor name that a /proc/cpuinfo text gives (its first "model name"), as written.
    static QString brandFromCpuInfo(const QByteArray &cpuInfo);
    // The lower-case, trimmed form of a brand text, as getMacChipString() returns it.
    static QString normalizedBrand(const QString &brand);
    // The class of a normalised brand text.
    static int chipTypeFor(const QString &chipString);

private:
    SysInfo();

    int m_chipType = UnknownChip;
    QString m_chipString;
};
