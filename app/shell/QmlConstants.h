#pragma once

#include <QObject>
#include <QString>

// Fixed values the user interface takes from one object: the program's display name, the web
// pages it links to, the subject-tracking component's version and the name of the cameras'
// log colour profile. QML reaches it as the singleton type "QmlConstants" 1.0.
class QmlConstants : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString trackingSDKVersion READ trackingSDKVersion CONSTANT)
    Q_PROPERTY(QString deviceLutLogmName READ deviceLutLogmName CONSTANT)

public:
    static QmlConstants *getInstance();

    QString trackingSDKVersion() const;
    QString deviceLutLogmName() const;

    Q_INVOKABLE QString appShowName() const;
    Q_INVOKABLE QString termsWebSite() const;
    Q_INVOKABLE QString policyWebSite() const;
    Q_INVOKABLE QString officicalWebSite() const;
    Q_INVOKABLE bool isWhiteQelt() const;
    // Both carry the language in use, read at each call.
    Q_INVOKABLE QString officicalWebHelp() const;
    Q_INVOKABLE QString prPluginWebsite() const;

private:
    QmlConstants() = default;
};
