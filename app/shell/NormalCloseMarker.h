#pragma once

#include <QByteArray>
#include <QString>

// The file "project_json.json" in the writable data folder. While the program runs the draft
// manager keeps the open projects in it; a normal quit replaces it with the single member
// "isNormalClosed": true, so the next start knows the previous run ended cleanly.
class NormalCloseMarker
{
public:
    NormalCloseMarker() = delete;

    static QString path();
    // The marker's exact content, in Qt's indented JSON form.
    static QByteArray content();
    // Replaces the file as a whole: through a temporary file and a rename, so a process killed
    // in the middle leaves either the old content or the marker, never a cut file. False when it
    // could not be written; the old content then stays.
    static bool write();
};
