#pragma once

#include <QObject>
#include <QString>

namespace pc_editor {

// A broadcast point through which one part of the user interface asks the others to fetch
// again what they could not fetch while the network was down.
class CommonSignal : public QObject
{
    Q_OBJECT

public:
    static CommonSignal *getInstance();

    // Emits onRefreshDataWhenNoNetwork at once, on the caller's thread.
    Q_INVOKABLE void refreshDataWhenNoNetwork(const QString &network_request_type);

signals:
    void onRefreshDataWhenNoNetwork(const QString &network_request_type);

private:
    CommonSignal() = default;
};

} // namespace pc_editor
