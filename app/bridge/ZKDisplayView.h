#pragma once

#include <QQuickItem>

#include <memory>

class ZKConsumer;

// The QML item on which the editor's preview plays. It owns the preview's consumer for its
// whole life.
class ZKDisplayView : public QQuickItem
{
    Q_OBJECT

public:
    explicit ZKDisplayView(QQuickItem *parent = nullptr);
    ~ZKDisplayView() override;

    std::shared_ptr<ZKConsumer> consumer() const;

signals:
    // Milliseconds from the consumer's last connection change to the first frame shown after it.
    void firstShowCost(qlonglong spendTime);

private:
    const std::shared_ptr<ZKConsumer> m_consumer;
};
