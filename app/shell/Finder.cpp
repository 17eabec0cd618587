#include "Finder.h"

#include "NimboSetting.h"
#include "StreamLogger.h"

#include <QDir>
#include <QStandardPaths>

std::atomic<bool> Finder::s_isQuickLookProc{false};

namespace {
struct FolderKind {
    Finder::Type type;
    const char *name;
    bool perProcess;
};

// The per-process kinds get their own folders in a quick-look process, so its logs and caches
// never mix with the main program's.
constexpr FolderKind kFolderKinds[] = {
    {Finder::Audio, "audio", false},
    {Finder::Filter, "filter", false},
    {Finder::Resources, "resources", false},
    {Finder::SingleDraft, "single_draft", false},
    {Finder::Crash, "crash", true},
    {Finder::MediaDb, "media_db", false},
    {Finder::Compose, "compose", false},
    {Finder::EventTrack, "event_track", true},
    {Finder::TrackingLog, "tracking_log", true},
    {Finder::Log, "log", true},
    {Finder::Agency, "agency", false},
    {Finder::Project, "project", false},
    {Finder::MetaData, "meta_data", false},
    {Finder::ExportLog, "exportLog", false},
    {Finder::MlStitcherLog, "ml_stitcher_log", false},
    {Finder::ReStitcherData, "re_stitcher_data", false},
    {Finder::Dashboard, "dashboard", false},
    {Finder::ImgCache, "img_cache", false},
    {Finder::ZkLog, "zk_log", true},
    {Finder::MetaShot, "meta_shot", false},
    {Finder::ScreenShotImage, "screen_shot_image", false},
    {Finder::LocalFilter, "local_filter", false},
    {Finder::Transition, "transition", false},
    {Finder::Catch, "catch", false},
    {Finder::CameraMovement, "camera_movement", false},
    {Finder::Font, "font", false},
    {Finder::QuickLook, "quicklook", false},
    {Finder::MediaHighlight, "media_highlight", false},
    {Finder::InstallLog, "install_log", false},
};

const FolderKind *findKind(Finder::Type type)
{
    for (const FolderKind &kind : kFolderKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}
} // namespace

QString Finder::returnType(Type type)
{
    const FolderKind *kind = findKind(type);
    if (kind == nullptr) {
        return {};
    }
    QString name = QString::fromLatin1(kind->name);
    if (kind->perProcess) {
        changeIfIsQuickLook(name);
    }
    return name;
}

QString Finder::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString Finder::baseFor(const QString &name)
{
    if (name.isEmpty()) {
        return dataFolder();
    }
    const QString stored = NimboSetting::getInstance()->getString(name, QString());
    if (stored.isEmpty()) {
        return dataFolder();
    }
    // A relative base would depend on the working directory the program was started from.
    if (QDir::isRelativePath(stored)) {
        pc_editor::WarnLogger() << "[Finder] ignoring relative base folder for" << name << ":" << stored;
        return dataFolder();
    }
    return stored;
}

void Finder::createFolder(const QString &path)
{
    // mkpath counts a folder that already exists, or that another thread just made, as success.
    QDir().mkpath(path);
}

QString Finder::path(const QString &name, bool create)
{
    const QString result = baseFor(name) + QLatin1Char('/') + name;
    if (create) {
        createFolder(result);
    }
    return result;
}

QString Finder::path(Type type, bool create)
{
    return path(returnType(type), create);
}

QString Finder::path(Type type, const QString &sub, bool create)
{
    const QString name = returnType(type);
    const QString result = baseFor(name) + QLatin1Char('/') + name + QLatin1Char('/') + sub;
    if (create) {
        createFolder(result);
    }
    return result;
}

QString Finder::getPath(Type type)
{
    const QString name = returnType(type);
    return name.isEmpty() ? QString() : NimboSetting::getInstance()->getString(name, QString());
}

void Finder::setPath(Type type, const QString &path)
{
    const QString name = returnType(type);
    if (name.isEmpty()) {
        return;
    }
    if (!path.isEmpty() && QDir::isRelativePath(path)) {
        pc_editor::WarnLogger() << "[Finder] setPath refused a relative folder:" << path;
        return;
    }
    NimboSetting::getInstance()->save(name, path);
}

void Finder::setIsQuickLookProc(bool isQuickLook)
{
    s_isQuickLookProc.store(isQuickLook);
}

void Finder::changeIfIsQuickLook(QString &name)
{
    if (s_isQuickLookProc.load()) {
        name.prepend(QStringLiteral("quicklook_"));
    }
}
