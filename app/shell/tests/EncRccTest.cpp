#include "BundleTestSupport.h"
#include "EncRcc.h"
#include "MessageCapture.h"
#include "NimboSetting.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace bundle_test;
using testing_support::MessageCapture;

const QString kMainDocument = QStringLiteral(":/qml/Main.qml");
const QString kConfigDocument = QStringLiteral(":/Config/WindowConfig.qml");
const QString kPopupManager = QStringLiteral(":/Controls/PopupManager.qml");

QByteArray keyOfLength64(char fill)
{
    return QByteArray(64, fill);
}

class DecryptFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(DecryptFileTest, KeyStreamRepeatsEvery64Bytes)
{
    QByteArray data(65, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i) {
        data[i] = char(i * 7 + 3);
    }
    QByteArray key;
    for (int i = 0; i < 64; ++i) {
        key.append("0123456789abcdef"[(i * 5) % 16]);
    }
    ASSERT_TRUE(writeFile(file(QStringLiteral("b.enc")), data));

    MessageCapture capture;
    QByteArray out;
    decryptFile(file(QStringLiteral("b.enc")), QString::fromLatin1(key), out);

    ASSERT_EQ(out.size(), 65);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(out.at(i), char(data.at(i) ^ key.at(i))) << i;
    }
    EXPECT_EQ(out.at(64), char(data.at(64) ^ key.at(0)));
    EXPECT_EQ(capture.count(QStringLiteral("org size: 65 , out size: 65")), 1) << capture.messages().join('\n').toStdString();
}

TEST_F(DecryptFileTest, DecryptingTwiceGivesBackThePlainBytes)
{
    const QByteArray plain = plainImage(QStringLiteral("qml.enc"));
    ASSERT_FALSE(plain.isEmpty());
    const QString key = QString::fromLatin1(keyOfLength64('7'));
    ASSERT_TRUE(writeFile(file(QStringLiteral("plain")), plain));

    QByteArray once;
    decryptFile(file(QStringLiteral("plain")), key, once);
    ASSERT_TRUE(writeFile(file(QStringLiteral("once")), once));
    QByteArray twice;
    decryptFile(file(QStringLiteral("once")), key, twice);

    EXPECT_NE(once, plain);
    EXPECT_EQ(twice, plain);
}

struct DecryptFailure {
    const char *name;
    bool createFile;
    QByteArray content;
    QString key;
    const char *message;
};

TEST_F(DecryptFileTest, FailuresLogAndLeaveTheOutputAsItWas)
{
    const DecryptFailure failures[] = {
        {"missing file", false, {}, QString::fromLatin1(keyOfLength64('a')), "[Startup] decryptFile cannot open enc file"},
        {"empty file", true, {}, QString::fromLatin1(keyOfLength64('a')), "[Startup] decryptFile file is empty, filePath:"},
        {"empty key", true, QByteArray("bytes"), QString(), "[Startup] decryptFile key is empty"},
    };
    for (const DecryptFailure &failure : failures) {
        const QString path = file(QString::fromLatin1(failure.name));
        if (failure.createFile) {
            ASSERT_TRUE(writeFile(path, failure.content));
        }
        MessageCapture capture;
        QByteArray out("untouched");
        decryptFile(path, failure.key, out);
        EXPECT_EQ(out, QByteArray("untouched")) << failure.name;
        EXPECT_EQ(capture.count(QString::fromLatin1(failure.message)), 1) << failure.name;
        EXPECT_EQ(capture.count(QStringLiteral("decryptFile end")), 0) << failure.name;
    }
}

// Three bundles laid out as beside the program, one of which may be broken. The buffers outlive
// their registration, which each test undoes at the end.
class RegisterEncRccTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"qml.enc", "qml_config.enc", "qml_controls.enc"}) {
            ASSERT_TRUE(QFile::copy(builtBundle(QString::fromLatin1(name)), bundle(QString::fromLatin1(name))));
        }
    }

    void TearDown() override
    {
        for (QByteArray *buffer : {&m_qml, &m_config, &m_controls}) {
            if (!buffer->isEmpty()) {
                QResource::unregisterResource(reinterpret_cast<const uchar *>(buffer->constData()));
            }
        }
        // An invalid value reads as absent, so the build's key is in force again.
        NimboSetting::getInstance()->save(QML_BUNDLE_KEY_SETTING, QVariant());
    }

    QString bundle(const QString &name) const { return m_dir.filePath(name); }

    void registerAll()
    {
        registerEncRcc(bundle(QStringLiteral("qml.enc")), m_qml);
        registerEncRcc(bundle(QStringLiteral("qml_config.enc")), m_config);
        registerEncRcc(bundle(QStringLiteral("qml_controls.enc")), m_controls);
    }

    QTemporaryDir m_dir;
    QByteArray m_qml;
    QByteArray m_config;
    QByteArray m_controls;
};

TEST_F(RegisterEncRccTest, AllThreeBundlesRegisterAtTheRoot)
{
    MessageCapture capture;
    registerAll();

    EXPECT_EQ(capture.count(QStringLiteral("[Startup] registerEncRcc end")), 3);
    EXPECT_EQ(capture.count(QStringLiteral("[Startup] registerEncRcc failed")), 0);
    EXPECT_TRUE(QFileInfo::exists(kMainDocument));
    EXPECT_TRUE(QFileInfo::exists(kConfigDocument));
    EXPECT_TRUE(QFileInfo::exists(kPopupManager));
    EXPECT_EQ(capture.count(QString::fromLatin1(kQmlBundleKeyDefault)), 0) << "the key is never logged";
}

struct BrokenBundle {
    const char *name;
    std::function<void(const QString &path)> breakIt;
    const char *message;  // the line that tells what happened, besides "registerEncRcc failed"
    int messageCount;
};

TEST_F(RegisterEncRccTest, ABrokenBundleFailsAloneAndTheOthersStillLoad)
{
    const BrokenBundle cases[] = {
        {"missing", [](const QString &path) { QFile::remove(path); }, "[Startup] decryptFile cannot open enc file", 1},
        {"empty", [](const QString &path) { writeFile(path, {}); }, "[Startup] decryptFile file is empty, filePath:", 1},
        {"truncated",
         [](const QString &path) {
             QByteArray bytes = readFile(path);
             bytes.truncate(bytes.size() / 2);
             writeFile(path, bytes);
         },
         "[Startup] decryptFile end", 3},
        {"offsets damaged",
         [](const QString &path) {
             QByteArray plain = plainImage(QStringLiteral("qml_config.enc"));
             writeU32(plain, 8, quint32(plain.size() + 100));
             writeFile(path, BundleCipher::apply(plain, defaultKey()));
         },
         "[Startup] decryptFile end", 3},
        {"another key",
         [](const QString &path) {
             writeFile(path, BundleCipher::apply(plainImage(QStringLiteral("qml_config.enc")), keyOfLength64('f')));
         },
         "[Startup] decryptFile end", 3},
    };
    for (const BrokenBundle &broken : cases) {
        SCOPED_TRACE(broken.name);
        const QString configPath = bundle(QStringLiteral("qml_config.enc"));
        QFile::remove(configPath);
        ASSERT_TRUE(QFile::copy(builtBundle(QStringLiteral("qml_config.enc")), configPath));
        broken.breakIt(configPath);

        MessageCapture capture;
        registerAll();

        EXPECT_EQ(capture.count(QStringLiteral("[Startup] registerEncRcc failed")), 1);
        EXPECT_EQ(capture.count(QStringLiteral("[Startup] registerEncRcc end")), 2);
        EXPECT_EQ(capture.count(QString::fromLatin1(broken.message)), broken.messageCount);
        EXPECT_TRUE(QFileInfo::exists(kMainDocument));
        EXPECT_TRUE(QFileInfo::exists(kPopupManager));
        EXPECT_FALSE(QFileInfo::exists(kConfigDocument));

        // The failed bundle's buffer is never registered; the good ones are undone for the next case.
        QResource::unregisterResource(reinterpret_cast<const uchar *>(m_qml.constData()));
        QResource::unregisterResource(reinterpret_cast<const uchar *>(m_controls.constData()));
        m_qml.clear();
        m_config.clear();
        m_controls.clear();
    }
}

TEST_F(RegisterEncRccTest, KeyComesFromTheSettingWhoseDefaultIsTheBuildKey)
{
    const QByteArray otherKey = keyOfLength64('c');
    for (const char *name : {"qml.enc", "qml_config.enc", "qml_controls.enc"}) {
        const QString path = bundle(QString::fromLatin1(name));
        writeFile(path, BundleCipher::apply(plainImage(QString::fromLatin1(name)), otherKey));
    }
    NimboSetting::getInstance()->save(QML_BUNDLE_KEY_SETTING, QString::fromLatin1(otherKey));

    MessageCapture capture;
    registerAll();

    EXPECT_EQ(capture.count(QStringLiteral("[Startup] registerEncRcc end")), 3);
    EXPECT_TRUE(QFileInfo::exists(kMainDocument));
    EXPECT_EQ(capture.count(QString::fromLatin1(otherKey)), 0) << "the key is never logged";
}

} // namespace
