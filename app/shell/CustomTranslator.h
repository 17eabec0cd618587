#pragma once

#include <QJsonObject>
#include <QString>
#include <QTranslator>

// Answers the program's text keys from the text table in the program's resources: keys that
// begin with "vqedit_" get the text of one language, with English and then Chinese standing
// in for an empty text; anything else comes back unchanged. The table is never changed after
// construction, so any thread may translate without a lock.
class CustomTranslator : public QTranslator
{
    Q_OBJECT

public:
    static const QString kTablePath;

    CustomTranslator(const QString &code, QObject *parent = nullptr);
    // The same over another table file.
    CustomTranslator(const QString &code, const QString &tablePath, QObject *parent = nullptr);

    // The context, the disambiguation and the plural count play no part.
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

    QString code() const;

private:
    // The first non-empty text of key: the own language, then "en", then "zh".
    QString textFor(const QString &key) const;

    const QString m_code;
    QJsonObject m_table;
};
