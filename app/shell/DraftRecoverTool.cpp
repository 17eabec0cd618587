#include "DraftRecoverTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>

namespace {
void registerDraftRecoverToolType()
{
    qmlRegisterType<DraftRecoverTool>("DraftRecoverTool", 1, 0, "DraftRecoverTool");
}

bool hasFilesMatching(const QDir &folder, const QString &pattern)
{
    // Name filters ignore letter case unless asked otherwise.
    return !folder.entryList({pattern}, QDir::Files, QDir::NoSort).isEmpty();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDraftRecoverToolType)

bool DraftRecoverTool::containsProjFile(const QString &folderPath) const
{
    // An empty path would make QDir list the working directory instead of nothing.
    if (folderPath.isEmpty()) {
        return false;
    }
    const QDir folder(folderPath);
    const bool hasProject = hasFilesMatching(folder, QStringLiteral("*.proj"));
    const bool hasDatabase = hasFilesMatching(folder, QStringLiteral("*.db"));
    return hasProject || hasDatabase;
}
