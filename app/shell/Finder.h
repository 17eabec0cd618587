#pragma once

#include <QString>

#include <atomic>

// Resolves the program's folders by kind under the writable data folder. Each kind can be moved
// to another base folder by a settings key named like the folder; such a base must be an
// absolute path.
class Finder
{
public:
    // Stable values: the user interface passes them as integers.
    enum Type {
        Audio = 0,
        Filter = 1,
        Resources = 2,
        SingleDraft = 3,
        Crash = 4,
        MediaDb = 5,
        Compose = 6,
        EventTrack = 7,
        TrackingLog = 8,
        Log = 9,
        Agency = 10,
        Project = 11,
        MetaData = 12,
        ExportLog = 13,
        MlStitcherLog = 14,
        ReStitcherData = 15,
        Dashboard = 16,
        ImgCache = 17,
        ZkLog = 18,
        MetaShot = 19,
        ScreenShotImage = 20,
        LocalFilter = 21,
        Transition = 22,
        Catch = 23,
        CameraMovement = 24,
        Font = 26,
        QuickLook = 27,
        MediaHighlight = 28,
        InstallLog = 29,
    };

    Finder() = delete;

    // The folder name of a kind (prefixed in a quick-look process for the per-process kinds);
    // empty for a value that names no kind.
    static QString returnType(Type type);

    static QString path(const QString &name, bool create);
    static QString path(Type type, bool create);
    static QString path(Type type, const QString &sub, bool create);

    // The base folder stored for a kind, or the empty string when none is stored.
    static QString getPath(Type type);
    // Stores an absolute base folder for a kind (an empty one removes the override); a
    // relative path is refused and nothing is stored.
    static void setPath(Type type, const QString &path);

    static void setIsQuickLookProc(bool isQuickLook);
    static void changeIfIsQuickLook(QString &name);

private:
    static QString dataFolder();
    static QString baseFor(const QString &name);
    static void createFolder(const QString &path);

    static std::atomic<bool> s_isQuickLookProc;
};
