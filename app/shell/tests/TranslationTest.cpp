#include "CustomTranslator.h"
#include "GuiTestApp.h"
#include "MessageCapture.h"
#include "NimboSetting.h"
#include "TestDataHome.h"
#include "TranslationHandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {
// Counts the emissions of one argument-less signal.
template <typename Signal>
std::shared_ptr<int> countEmissions(TranslationHandler *sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}
} // namespace

// Makes handlers of its own beside the one instance, so each test starts from the settings it
// wrote.
class TranslationHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::ensureGuiApplication();
        NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QString());
    }

    static std::unique_ptr<TranslationHandler> makeHandler() { return std::unique_ptr<TranslationHandler>(new TranslationHandler()); }

    static void setCodes(TranslationHandler &handler, const QString &current, const QString &used)
    {
        handler.m_currentCode = current;
        handler.m_usedCode = used;
    }
};

namespace {

QString systemCode()
{
    return TranslationHandler::codeForLocale(QLocale::system());
}

// A text table with every fallback situation, written to a temporary file.
class TextTable
{
public:
    TextTable()
    {
        const QJsonObject table{
            {QStringLiteral("vqedit_full"),
             QJsonObject{{QStringLiteral("en"), QStringLiteral("Full")}, {QStringLiteral("zh"), QStringLiteral("全")},
                         {QStringLiteral("ja"), QStringLiteral("全部")}, {QStringLiteral("fr"), QStringLiteral("Tout")},
                         {QStringLiteral("zh-Hant"), QStringLiteral("never")}}},
            {QStringLiteral("vqedit_no_ja"),
             QJsonObject{{QStringLiteral("en"), QStringLiteral("English only")}, {QStringLiteral("zh"), QStringLiteral("中文")},
                         {QStringLiteral("ja"), QString()}}},
            {QStringLiteral("vqedit_only_zh"),
             QJsonObject{{QStringLiteral("en"), QString()}, {QStringLiteral("zh"), QStringLiteral("只有中文")},
                         {QStringLiteral("ja"), QString()}}},
            {QStringLiteral("vqedit_all_empty"),
             QJsonObject{{QStringLiteral("en"), QString()}, {QStringLiteral("zh"), QString()}, {QStringLiteral("ja"), QString()}}},
            {QStringLiteral("vqedit_placeholders"), QJsonObject{{QStringLiteral("en"), QStringLiteral("%1 of %2\nnext line")}}},
            {QStringLiteral("nimbo_editor_title"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Title")}}},
            {QStringLiteral("panorama_view"), QJsonObject{{QStringLiteral("en"), QStringLiteral("View")}}},
        };
        m_path = m_dir.filePath(QStringLiteral("i18n_data.json"));
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(table).toJson());
        }
    }

    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

struct LookupCase {
    const char *code;
    const char *key;
    const char *expected;
};

TEST(CustomTranslatorTest, EmptyTextsFallBackToEnglishThenChineseThenTheKey)
{
    const TextTable table;
    const LookupCase cases[] = {
        {"ja", "vqedit_full", "全部"},
        {"ja", "vqedit_no_ja", "English only"},
        {"ja", "vqedit_only_zh", "只有中文"},
        {"ja", "vqedit_all_empty", "vqedit_all_empty"},
        {"en", "vqedit_only_zh", "只有中文"},
        {"zh", "vqedit_no_ja", "中文"},
        {"zh", "vqedit_all_empty", "vqedit_all_empty"},
        // A code nobody offers still falls back; "zh-Hant" is a different code from "zh_Hant".
        {"xx", "vqedit_full", "Full"},
        {"zh_Hant", "vqedit_full", "Full"},
        // Placeholders and line breaks are left for the caller.
        {"en", "vqedit_placeholders", "%1 of %2\nnext line"},
        // Absent keys and foreign prefixes come back unchanged, even when the table has them.
        {"en", "vqedit_absent", "vqedit_absent"},
        {"en", "nimbo_editor_title", "nimbo_editor_title"},
        {"en", "panorama_view", "panorama_view"},
        {"en", "Vqedit_full", "Vqedit_full"},
        {"en", "plain text", "plain text"},
    };
    for (const LookupCase &c : cases) {
        const CustomTranslator translator(QString::fromLatin1(c.code), table.path());
        EXPECT_EQ(translator.translate("Context", c.key, "disambiguation", 3), QString::fromUtf8(c.expected))
            << c.code << " " << c.key;
    }
}

TEST(CustomTranslatorTest, AMissingOrMalformedTableLeavesEveryKeyAsItIs)
{
    QTemporaryDir dir;
    const QString malformed = dir.filePath(QStringLiteral("bad.json"));
    QFile file(malformed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[\"vqedit_full\"]");
    file.close();

    testing_support::MessageCapture capture;
    const CustomTranslator missing(QStringLiteral("en"), dir.filePath(QStringLiteral("absent.json")));
    EXPECT_EQ(capture.count(QStringLiteral("[CustomTranslator]")), 1);
    EXPECT_EQ(missing.translate(nullptr, "vqedit_full"), QStringLiteral("vqedit_full"));

    const CustomTranslator notAnObject(QStringLiteral("en"), malformed);
    EXPECT_EQ(capture.count(QStringLiteral("[CustomTranslator]")), 1);
    EXPECT_EQ(notAnObject.translate(nullptr, "vqedit_full"), QStringLiteral("vqedit_full"));
}

TEST(CustomTranslatorTest, TheProgramsTableCarriesEveryOfferedLanguageForEveryKey)
{
    QFile file(CustomTranslator::kTablePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(table.isEmpty());
    const QList<TranslationHandler::Language> languages = TranslationHandler::getInstance()->getLanguageList();
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        const QJsonObject texts = entry.value().toObject();
        for (const TranslationHandler::Language &language : languages) {
            EXPECT_TRUE(texts.value(language.code).isString()) << entry.key().toStdString() << " " << language.code.toStdString();
        }
    }
    const CustomTranslator english(QStringLiteral("en"));
    EXPECT_EQ(english.translate(nullptr, "vqedit_panel_adjust_luminance"), QStringLiteral("Light"));
}

// The keys the program's code and user interface use, with the texts known for them (English,
// and another language where one is known); a key without texts only has to be in the table.
TEST(CustomTranslatorTest, EveryKeyTheProgramUsesTranslatesToItsKnownTexts)
{
    QFile fixture(QStringLiteral(QELT_TEXT_KEYS_FIXTURE));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QJsonObject keys = QJsonDocument::fromJson(fixture.readAll()).object();
    ASSERT_GT(keys.size(), 300);
    QFile file(CustomTranslator::kTablePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();

    std::map<QString, std::unique_ptr<CustomTranslator>> translators;
    int checkedTexts = 0;
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        EXPECT_TRUE(table.value(key.key()).isObject()) << key.key().toStdString();
        const QJsonObject texts = key.value().toObject();
        for (auto text = texts.begin(); text != texts.end(); ++text) {
            auto &translator = translators[text.key()];
            if (!translator) {
                translator = std::make_unique<CustomTranslator>(text.key());
            }
            EXPECT_EQ(translator->translate(nullptr, key.key().toUtf8().constData()), text.value().toString())
                << key.key().toStdString() << " " << text.key().toStdString();
            ++checkedTexts;
        }
    }
    EXPECT_GT(checkedTexts, 150);
}

struct LocaleCase {
    QLocale locale;
    const char *code;
};

TEST(TranslationLocaleTest, SystemLocalesMapToOfferedCodes)
{
    const LocaleCase cases[] = {
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "zh_Hant"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong), "zh_Hant"},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), "zh"},
        {QLocale(QLocale::Chinese, QLocale::LatinScript, QLocale::China), "zh"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "en"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "en"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "pt"},
        {QLocale(QLocale::Indonesian, QLocale::Indonesia), "id"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "ja"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "tr"},
    };
    for (const LocaleCase &c : cases) {
        EXPECT_EQ(TranslationHandler::codeForLocale(c.locale), QString::fromLatin1(c.code)) << c.locale.name().toStdString();
    }
}

} // namespace

TEST_F(TranslationHandlerTest, AStoredChoiceIsUsedAndAnEmptyOneFollowsTheSystem)
{
    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QStringLiteral("fr"));
    auto chosen = makeHandler();
    EXPECT_EQ(chosen->currentCode(), QStringLiteral("fr"));
    EXPECT_EQ(chosen->usedCode(), QStringLiteral("fr"));

    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QString());
    auto following = makeHandler();
    EXPECT_EQ(following->currentCode(), QString());
    EXPECT_EQ(following->usedCode(), systemCode());
}

TEST_F(TranslationHandlerTest, SettingTheSameChoiceOnlyNotifies)
{
    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QStringLiteral("de"));
    auto handler = makeHandler();
    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QStringLiteral("marker"));
    const auto current = countEmissions(handler.get(), &TranslationHandler::currentCodeChanged);
    const auto used = countEmissions(handler.get(), &TranslationHandler::usedCodeChanged);

    handler->setCurrentCode(QStringLiteral("de"));

    EXPECT_EQ(*current, 1);
    EXPECT_EQ(*used, 0);
    EXPECT_EQ(NimboSetting::getInstance()->getString(TranslationHandler::LANGUAGE_KEY), QStringLiteral("marker"));
}

TEST_F(TranslationHandlerTest, ANewChoiceIsStoredAndAnEmptyOneGoesBackToTheSystem)
{
    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QStringLiteral("de"));
    auto handler = makeHandler();
    const auto current = countEmissions(handler.get(), &TranslationHandler::currentCodeChanged);
    const auto used = countEmissions(handler.get(), &TranslationHandler::usedCodeChanged);

    handler->setCurrentCode(QStringLiteral("ko"));
    EXPECT_EQ(handler->usedCode(), QStringLiteral("ko"));
    EXPECT_EQ(NimboSetting::getInstance()->getString(TranslationHandler::LANGUAGE_KEY), QStringLiteral("ko"));
    EXPECT_EQ(*current, 1);
    EXPECT_EQ(*used, 1);

    handler->setCurrentCode(QString());
    EXPECT_EQ(handler->currentCode(), QString());
    EXPECT_EQ(handler->usedCode(), systemCode());
    EXPECT_TRUE(NimboSetting::getInstance()->contains(TranslationHandler::LANGUAGE_KEY));
    EXPECT_EQ(NimboSetting::getInstance()->getString(TranslationHandler::LANGUAGE_KEY, QStringLiteral("absent")), QString());
    // First emptied, then set from the system.
    EXPECT_EQ(*used, 3);
    EXPECT_EQ(*current, 2);
}

TEST_F(TranslationHandlerTest, ACodeOutsideTheListIsKeptButHasNoName)
{
    auto handler = makeHandler();
    handler->setCurrentCode(QStringLiteral("nl"));
    EXPECT_EQ(handler->usedCode(), QStringLiteral("nl"));
    EXPECT_EQ(handler->languageForCode(QStringLiteral("nl")), QString());
    EXPECT_EQ(handler->languageForCode(QStringLiteral("zh_Hant")), QStringLiteral("繁體中文"));
    EXPECT_EQ(handler->languageForCode(QStringLiteral("id")), QStringLiteral("Bahasa Indonesia"));
}

struct RestartCase {
    const char *current;
    const char *used;
    const char *asked;
    bool restart;
};

TEST_F(TranslationHandlerTest, RestartIsNeededOnlyWhenTheShownLanguageWouldChange)
{
    const QByteArray system = systemCode().toLatin1();
    const RestartCase cases[] = {
        {"", "en", "en", false},
        {"", "en", "fr", true},
        {"fr", "fr", "fr", false},
        {"fr", "fr", "en", true},
        {"fr", "fr", "", true},
        {"", system.constData(), "", false},
        {"de", system.constData(), "", false},
    };
    auto handler = makeHandler();
    for (const RestartCase &c : cases) {
        setCodes(*handler, QString::fromLatin1(c.current), QString::fromLatin1(c.used));
        EXPECT_EQ(handler->chekNeedRestart(QString::fromLatin1(c.asked)), c.restart)
            << "current " << c.current << " used " << c.used << " asked " << c.asked;
    }
}

TEST_F(TranslationHandlerTest, OnlyTheTwoChineseCodesCountAsChinese)
{
    auto handler = makeHandler();
    const std::pair<const char *, bool> cases[] = {{"zh", true}, {"zh_Hant", true}, {"zh-Hant", false}, {"en", false}};
    for (const auto &[code, chinese] : cases) {
        handler->setUsedCode(QString::fromLatin1(code));
        EXPECT_EQ(handler->isChineseLang(), chinese) << code;
    }
}

TEST_F(TranslationHandlerTest, TheInstalledTranslatorAnswersTheApplicationsTranslations)
{
    NimboSetting::getInstance()->save(TranslationHandler::LANGUAGE_KEY, QStringLiteral("en"));
    auto handler = makeHandler();
    handler->setupLanguage();
    ASSERT_NE(handler->translator(), nullptr);
    EXPECT_EQ(handler->translator()->code(), QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("AnyContext", "vqedit_menu_settings"), QStringLiteral("Settings"));

    // A later choice changes what is stored, not the translator of this run.
    handler->setCurrentCode(QStringLiteral("ja"));
    EXPECT_EQ(handler->translator()->code(), QStringLiteral("en"));
    handler.reset();
    EXPECT_EQ(QCoreApplication::translate("AnyContext", "vqedit_menu_settings"), QStringLiteral("vqedit_menu_settings"));
}
