#include "TranslationHandler.h"

#include "CustomTranslator.h"
#include "InstanceRecord.h"
#include "NimboSetting.h"
#include "StreamLogger.h"

#include <QCoreApplication>

namespace {
InstanceRecord<TranslationHandler> g_record;
} // namespace

const QString TranslationHandler::LANGUAGE_KEY = QStringLiteral("language");
const QString TranslationHandler::LANGUAGE_CODE_ZH = QStringLiteral("zh");
const QString TranslationHandler::LANGUAGE_CODE_ZH_HANT = QStringLiteral("zh_Hant");
const QString TranslationHandler::LANGUAGE_CODE_EN = QStringLiteral("en");
const QString TranslationHandler::LANGUAGE_CODE_FR = QStringLiteral("fr");
const QString TranslationHandler::LANGUAGE_CODE_JA = QStringLiteral("ja");
const QString TranslationHandler::LANGUAGE_CODE_DE = QStringLiteral("de");
const QString TranslationHandler::LANGUAGE_CODE_KO = QStringLiteral("ko");
const QString TranslationHandler::LANGUAGE_CODE_ES = QStringLiteral("es");
const QString TranslationHandler::LANGUAGE_CODE_TR = QStringLiteral("tr");
const QString TranslationHandler::LANGUAGE_CODE_TH = QStringLiteral("th");
const QString TranslationHandler::LANGUAGE_CODE_RU = QStringLiteral("ru");
const QString TranslationHandler::LANGUAGE_CODE_PT = QStringLiteral("pt");
const QString TranslationHandler::LANGUAGE_CODE_PL = QStringLiteral("pl");
const QString TranslationHandler::LANGUAGE_CODE_IT = QStringLiteral("it");
const QString TranslationHandler::LANGUAGE_CODE_ID = QStringLiteral("id");

TranslationHandler *TranslationHandler::getInstance()
{
    return g_record.obtain([] { return new TranslationHandler(); });
}

// The order is the one the language menu shows. Built from literals, not from the code
// constants, so that it is right whenever it is first asked for, even during static
// initialisation of another unit.
const QList<TranslationHandler::Language> &TranslationHandler::languages()
{
    static const QList<Language> list = {
        {QLocale::Chinese, QStringLiteral("zh"), QStringLiteral("简体中文")},
        {QLocale::Chinese, QStringLiteral("zh_Hant"), QStringLiteral("繁體中文")},
        {QLocale::English, QStringLiteral("en"), QStringLiteral("English")},
        {QLocale::French, QStringLiteral("fr"), QStringLiteral("Français")},
        {QLocale::Japanese, QStringLiteral("ja"), QStringLiteral("日本語")},
        {QLocale::German, QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QLocale::Korean, QStringLiteral("ko"), QStringLiteral("한국어")},
        {QLocale::Spanish, QStringLiteral("es"), QStringLiteral("Español")},
        {QLocale::Turkish, QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QLocale::Thai, QStringLiteral("th"), QStringLiteral("ภาษาไทย")},
        {QLocale::Russian, QStringLiteral("ru"), QStringLiteral("Русский")},
        {QLocale::Portuguese, QStringLiteral("pt"), QStringLiteral("Português")},
        {QLocale::Polish, QStringLiteral("pl"), QStringLiteral("Polski")},
        {QLocale::Italian, QStringLiteral("it"), QStringLiteral("Italiano")},
        {QLocale::Indonesian, QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
    };
    return list;
}

TranslationHandler::TranslationHandler()
    : m_languageList(languages())
{
    m_currentCode = NimboSetting::getInstance()->getString(LANGUAGE_KEY, QString());
    m_usedCode = m_currentCode.isEmpty() ? defaultBCP47NameFromLocal() : m_currentCode;
}

// The translator leaves the application's list when it is destroyed.
TranslationHandler::~TranslationHandler() = default;

QString TranslationHandler::codeForLocale(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    if (language == QLocale::Chinese) {
        return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh_Hant") : QStringLiteral("zh");
    }
    for (const Language &entry : languages()) {
        if (entry.systemLanguage == language) {
            return entry.code;
        }
    }
    return QStringLiteral("en");
}

QString TranslationHandler::defaultBCP47NameFromLocal() const
{
    return codeForLocale(QLocale::system());
}

QString TranslationHandler::usedCode() const
{
    return m_usedCode;
}

void TranslationHandler::setUsedCode(const QString &code)
{
    if (code == m_usedCode) {
        return;
    }
    m_usedCode = code;
    emit usedCodeChanged();
}

QString TranslationHandler::currentCode() const
{
    return m_currentCode;
}

void TranslationHandler::setCurrentCode(const QString &newValue)
{
    if (newValue == m_currentCode) {
        emit currentCodeChanged();
        return;
    }
    m_currentCode = newValue;
    setUsedCode(newValue);
    if (newValue.isEmpty()) {
        setUsedCode(defaultBCP47NameFromLocal());
    }
    NimboSetting::getInstance()->save(LANGUAGE_KEY, m_currentCode);
    emit currentCodeChanged();
    // The per-application language preference of the updater has no counterpart here: the
    // update layer reads the used code when it needs one.
}

QString TranslationHandler::languageForCode(const QString &code) const
{
    for (const Language &entry : m_languageList) {
        if (entry.code == code) {
            return entry.nativeName;
        }
    }
    return QString();
}

bool TranslationHandler::chekNeedRestart(const QString &code) const
{
    if (code == m_currentCode) {
        return false;
    }
    if (code.isEmpty() && defaultBCP47NameFromLocal() == m_usedCode) {
        return false;
    }
    if (m_currentCode.isEmpty() && code == m_usedCode) {
        return false;
    }
    return true;
}

bool TranslationHandler::isChineseLang() const
{
    return m_usedCode == QLatin1String("zh_Hant") || m_usedCode == QLatin1String("zh");
}

void TranslationHandler::setupLanguage()
{
    changeLanguage();
}

void TranslationHandler::changeLanguage()
{
    m_translator = std::make_unique<CustomTranslator>(m_usedCode);
    pc_editor::InfoLogger() << "[Languages]" << m_usedCode;
    QCoreApplication::installTranslator(m_translator.get());
}

QList<TranslationHandler::Language> TranslationHandler::getLanguageList() const
{
    return m_languageList;
}

const CustomTranslator *TranslationHandler::translator() const
{
    return m_translator.get();
}
