#include "CustomTranslator.h"

#include "StreamLogger.h"

#include <QFile>
#include <QJsonDocument>

namespace {
const QString kKeyPrefix = QStringLiteral("vqedit_");
const QString kEnglish = QStringLiteral("en");
const QString kChinese = QStringLiteral("zh");

QJsonObject readTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pc_editor::ErrorLogger() << "[CustomTranslator]" << "翻译加载错误";
        return {};
    }
    // Malformed data gives an empty table: every key then stands for itself.
    return QJsonDocument::fromJson(file.readAll()).object();
}
} // namespace

const QString CustomTranslator::kTablePath = QStringLiteral(":/app_qrc/i18n_data.json");

CustomTranslator::CustomTranslator(const QString &code, QObject *parent)
    : CustomTranslator(code, kTablePath, parent)
{
}

CustomTranslator::CustomTranslator(const QString &code, const QString &tablePath, QObject *parent)
    : QTranslator(parent)
    , m_code(code)
    , m_table(readTable(tablePath))
{
}

QString CustomTranslator::code() const
{
    return m_code;
}

QString CustomTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    const QString key = QString::fromUtf8(sourceText);
    if (!key.startsWith(kKeyPrefix)) {
        return key;
    }
    const QString text = textFor(key);
    return text.isEmpty() ? key : text;
}

QString CustomTranslator::textFor(const QString &key) const
{
    const QJsonObject texts = m_table.value(key).toObject();
    QString text = texts.value(m_code).toString();
    for (const QString &fallback : {kEnglish, kChinese}) {
        if (!text.isEmpty()) {
            break;
        }
        if (fallback != m_code) {
            text = texts.value(fallback).toString();
        }
    }
    return text;
}
