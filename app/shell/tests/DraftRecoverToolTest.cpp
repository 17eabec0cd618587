#include "DraftRecoverTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct FolderCase
{
    const char *name;
    QStringList files;
    QStringList folders;
    bool expected;
};

TEST(DraftRecoverToolTest, RecognisesFoldersWithAProjectOrDatabaseFile)
{
    const FolderCase cases[] = {
        {"project file", {QStringLiteral("draft.proj")}, {}, true},
        {"extension in capitals", {QStringLiteral("DRAFT.PROJ")}, {}, true},
        {"database file", {QStringLiteral("draft.db")}, {}, true},
        {"both", {QStringLiteral("a.proj"), QStringLiteral("a.db")}, {}, true},
        {"folder named like a project", {}, {QStringLiteral("old.proj")}, false},
        {"hidden project file", {QStringLiteral(".hidden.proj")}, {}, false},
        {"other files only", {QStringLiteral("cover.jpg"), QStringLiteral("draft.proj.bak")}, {}, false},
        {"empty folder", {}, {}, false},
    };
    DraftRecoverTool tool;
    for (const FolderCase &c : cases) {
        QTemporaryDir folder;
        for (const QString &file : c.files) {
            QFile(folder.filePath(file)).open(QIODevice::WriteOnly);
        }
        for (const QString &sub : c.folders) {
            QDir(folder.path()).mkdir(sub);
        }
        EXPECT_EQ(tool.containsProjFile(folder.path()), c.expected) << c.name;
    }
}

TEST(DraftRecoverToolTest, MissingOrEmptyPathsHoldNothing)
{
    DraftRecoverTool tool;
    QTemporaryDir folder;
    EXPECT_FALSE(tool.containsProjFile(folder.filePath(QStringLiteral("missing"))));

    // An empty path must not stand for the working directory.
    QFile(folder.filePath(QStringLiteral("here.db"))).open(QIODevice::WriteOnly);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    EXPECT_FALSE(tool.containsProjFile(QString()));
    QDir::setCurrent(previous);
}

} // namespace
