#pragma once

// Names and lists that every unit of the program shares. Each is defined once for the whole
// program (inline variables), built before main() runs and never changed, so any thread reads
// them without a lock.

#include <QString>
#include <QStringList>

// Property keys of clips and filters, in the engine's property bags, in the project JSON and
// in property-change notifications.
inline const QString STYLE_FACTOR_KEY = QStringLiteral("style_factor");
inline const QString FILTER_TYPE_KEY = QStringLiteral("filter_type");
inline const QString PRIORITY_KEY = QStringLiteral("priority");
inline const QString PANORAMA_DE_DISTORTION_KEY = QStringLiteral("panorama.de_distortion");
inline const QString SCALE_KEY = QStringLiteral("scale");
inline const QString TRANSLATE_KEY = QStringLiteral("translate");
inline const QString ASPECT_KEY = QStringLiteral("aspect");
inline const QString DENOISE_METHOD_KEY = QStringLiteral("denoise_method");

// Text clip values; the engine's text service reads all but TEXT_LOCATION_KEY under the same names.
inline const QString TEXT_TITLE_KEY = QStringLiteral("text.title");
inline const QString TEXT_COLOR_KEY = QStringLiteral("text.color");
inline const QString TEXT_ALPHA_KEY = QStringLiteral("text.alpha");
inline const QString TEXT_FONT_KEY = QStringLiteral("text.font");
inline const QString TEXT_FONT_PATH_KEY = QStringLiteral("text.font_path");
inline const QString TEXT_FONT_SIZE_KEY = QStringLiteral("text.font_size");
inline const QString TEXT_ALIGN_KEY = QStringLiteral("text.align");
inline const QString TEXT_BOLD_KEY = QStringLiteral("text.bold");
inline const QString TEXT_UNDERLINE_KEY = QStringLiteral("text.underline");
inline const QString TEXT_ITALIC_KEY = QStringLiteral("text.italic");
inline const QString SELECTED_KEY = QStringLiteral("selected");
inline const QString TEXT_LOCATION_KEY = QStringLiteral("text.location");

// Media suffixes, lower case and without the dot; callers lower-case a file's suffix first.
inline const QStringList VIDEO_SUFFIXES = {
    QStringLiteral("mp4"), QStringLiteral("qlv"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("mpg"),
    QStringLiteral("flv"), QStringLiteral("f4v"), QStringLiteral("ts"), QStringLiteral("qrf"),
};
inline const QStringList IMAGE_SUFFIXES = {
    QStringLiteral("webp"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
    QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("tga"), QStringLiteral("pgm"), QStringLiteral("dng"),
    QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("gif"),
};
inline const QStringList JSON_SUFFIXES = {QStringLiteral("json")};
inline const QStringList SUPPORTED_SUFFIXES = VIDEO_SUFFIXES + IMAGE_SUFFIXES + JSON_SUFFIXES;

// Upper-case suffixes of a camera file's companions.
inline const QString QRF_SUFFIX = QStringLiteral("QRF");
inline const QString JPG_SUFFIX = QStringLiteral("JPG");
inline const QString DNG_SUFFIX = QStringLiteral("DNG");

// Per-project export settings.
inline const QString SETTING_COMPOSE_DENOISE = QStringLiteral("SETTING_COMPOSE_DENOISE");
inline const QString SETTING_COMPOSE_COLORDEPTH = QStringLiteral("SETTING_COMPOSE_COLORDEPTH");

// Update announcements kept in the settings file.
inline const QString LAST_DETECTED_DATE_KEY = QStringLiteral("last_detected_date");
inline const QString SKIP_VERSION_KEY = QStringLiteral("skip_version");
