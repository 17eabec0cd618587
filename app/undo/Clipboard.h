#pragma once

#include <QString>

// The timeline clipboard.
class Clipboard
{
public:
    // The MIME types of the clipboard's entries.
    static const QString mimetype_videofragmentmodel;
    static const QString mimetype_panoramakeyframe;
    static const QString mimetype_textfragmentmodel;
    static const QString mimetype_audiofragmentmodel;
    static const QString mimetype_mixedfragments;
};
