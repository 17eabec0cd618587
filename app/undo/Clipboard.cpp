#include "Clipboard.h"

const QString Clipboard::mimetype_videofragmentmodel = QStringLiteral("application/videofragmentmodel");
const QString Clipboard::mimetype_panoramakeyframe = QStringLiteral("application/panoramakeyframe");
const QString Clipboard::mimetype_textfragmentmodel = QStringLiteral("application/textfragmentmodel");
const QString Clipboard::mimetype_audiofragmentmodel = QStringLiteral("application/audiofragmentmodel");
const QString Clipboard::mimetype_mixedfragments = QStringLiteral("application/mixedmediadata");
