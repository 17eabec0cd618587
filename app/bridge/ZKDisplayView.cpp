#include "ZKDisplayView.h"

#include "ZKConsumer.h"

ZKDisplayView::ZKDisplayView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_consumer(std::make_shared<ZKConsumer>())
{
}

ZKDisplayView::~ZKDisplayView() = default;

std::shared_ptr<ZKConsumer> ZKDisplayView::consumer() const
{
    return m_consumer;
}
