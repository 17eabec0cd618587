#pragma once

#include <QString>
#include <QVariantMap>

#include <string>

class ZKSource;

// The analytics event of a clip whose camera metadata could not be read. It names the file, not
// its folders, and the camera only by a digest of its serial number: neither the user's folder
// layout nor the device's identity leave the machine.
class MetadataErrorEvent
{
public:
    MetadataErrorEvent() = delete;

    static constexpr const char *name = "nimbo_editor_fetch_panorama_metadata_error";

    // "meta_path" (empty), "source_path" (the clip's file name), "sn" (the serial's digest),
    // "firmware_version" and "error".
    static QVariantMap properties(const ZKSource &source, const QString &error);
    // The SHA-256 of the serial as 64 lower-case hexadecimal digits; empty for an empty serial.
    static QString serialDigest(const std::string &serial);
};
