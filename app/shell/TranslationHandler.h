#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

class CustomTranslator;

// The language of the user interface: the offered languages, the user's choice (kept under
// "language" in the settings file; empty follows the system), the language in use and the one
// translator installed at start-up. The translator keeps the language the program started
// with, so a new choice shows after a restart. Used on the main thread.
class TranslationHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString usedCode READ usedCode WRITE setUsedCode NOTIFY usedCodeChanged)
    Q_PROPERTY(QString currentCode READ currentCode WRITE setCurrentCode NOTIFY currentCodeChanged)

public:
    ~TranslationHandler() override;

    struct Language {
        QLocale::Language systemLanguage;
        QString code;
        QString nativeName;
    };

    static const QString LANGUAGE_KEY;
    static const QString LANGUAGE_CODE_ZH;
    static const QString LANGUAGE_CODE_ZH_HANT;
    static const QString LANGUAGE_CODE_EN;
    static const QString LANGUAGE_CODE_FR;
    static const QString LANGUAGE_CODE_JA;
    static const QString LANGUAGE_CODE_DE;
    static const QString LANGUAGE_CODE_KO;
    static const QString LANGUAGE_CODE_ES;
    static const QString LANGUAGE_CODE_TR;
    static const QString LANGUAGE_CODE_TH;
    static const QString LANGUAGE_CODE_RU;
    static const QString LANGUAGE_CODE_PT;
    static const QString LANGUAGE_CODE_PL;
    static const QString LANGUAGE_CODE_IT;
    static const QString LANGUAGE_CODE_ID;

    static TranslationHandler *getInstance();

    QString usedCode() const;
    void setUsedCode(const QString &code);
    QString currentCode() const;

    Q_INVOKABLE void setCurrentCode(const QString &newValue);
    Q_INVOKABLE QString languageForCode(const QString &code) const;
    Q_INVOKABLE bool chekNeedRestart(const QString &code) const;
    Q_INVOKABLE bool isChineseLang() const;

    // Installs the translator of the language in use; once, at start-up.
    void setupLanguage();
    void changeLanguage();
    QList<Language> getLanguageList() const;
    QString defaultBCP47NameFromLocal() const;

    // The code of the first offered language of locale; "zh_Hant" for Chinese in the
    // traditional Han script; "en" when the language is not offered.
    static QString codeForLocale(const QLocale &locale);

    // The translator installed by setupLanguage(), or null before.
    const CustomTranslator *translator() const;

signals:
    void engineChanged();
    void currentCodeChanged();
    void usedCodeChanged();

private:
    // Tests make handlers of their own besides the one instance.
    friend class TranslationHandlerTest;

    TranslationHandler();

    static const QList<Language> &languages();

    std::unique_ptr<CustomTranslator> m_translator;
    QString m_currentCode;
    QString m_usedCode;
    QList<Language> m_languageList;
};
