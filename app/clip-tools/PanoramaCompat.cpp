#include "PanoramaCompat.h"

#include "FragmentModel.h"
#include "ZKSourceFactory.h"

#include <QFileInfo>

#include <optional>

QHash<QString, PanoramaEXIFInfo> PanoramaCompat::_exifCache;
std::mutex PanoramaCompat::_cacheMutex;

namespace {

// The media-information facts the rules need, as the media library records them for a file.
struct MediaFacts
{
    ZKSourceType fileType;
    bool cylinder;
};

// The file opened through the engine as the media library's record is built from it; nothing
// when no file exists at the path or the engine cannot open it.
std::optional<MediaFacts> mediaFactsOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const auto source = ZKSourceFactory::create(std::make_shared<ZKProfile>(), path.toUtf8().constData(), 0);
    if (!source->get_producer())
        return std::nullopt;
    return MediaFacts{static_cast<ZKSourceType>(source->get_subtype()), source->get_int("sidedata.spherical") != 0};
}

} // namespace

bool PanoramaCompat::isPanoramaImage(const QString &path)
{
    return path.isEmpty() || resolveEXIF(path).isPanorama();
}

PanoramaEXIFInfo PanoramaCompat::resolveEXIF(const QString &path)
{
    if (path.isEmpty())
        return {};
    std::lock_guard<std::mutex> lock(_cacheMutex);
    const auto cached = _exifCache.constFind(path);
    if (cached != _exifCache.constEnd())
        return *cached;
    const std::optional<MediaFacts> facts = mediaFactsOf(path);
    // Without a reader of the photo's EXIF and XMP data nothing else can tell a panorama, and
    // a photo is asked about on every position conversion: every answer is kept.
    const bool image = facts && FragmentModel::isImage(facts->fileType);
    const bool panorama = image && (facts->cylinder || path.contains(QStringLiteral("pano"), Qt::CaseInsensitive));
    const PanoramaEXIFInfo info = panorama ? PanoramaEXIFInfo(2, 0) : PanoramaEXIFInfo();
    _exifCache.insert(path, info);
    return info;
}
