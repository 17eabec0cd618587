#pragma once

#include <memory>
#include <utility>

// The subscription to one listener of one source (an observable value or a notifier). It ends
// the subscription when it is cancelled or destroyed; a handle whose source is already gone does
// nothing. Move-only: the subscription follows the handle it is moved into.
template <typename Source> class ObservableHandle
{
public:
    ObservableHandle() = default;
    ObservableHandle(const Source *source, std::weak_ptr<bool> aliveToken, unsigned long id)
        : m_source(source)
        , m_aliveToken(std::move(aliveToken))
        , m_id(id)
    {
    }

    ObservableHandle(ObservableHandle &&other) noexcept
        : m_source(std::exchange(other.m_source, nullptr))
        , m_aliveToken(std::move(other.m_aliveToken))
        , m_id(std::exchange(other.m_id, 0UL))
    {
        other.m_aliveToken.reset();
    }

    // Ends this handle's own subscription before taking over the other's.
    ObservableHandle &operator=(ObservableHandle &&other) noexcept
    {
        if (this != &other) {
            remove_listener();
            m_source = std::exchange(other.m_source, nullptr);
            m_aliveToken = std::move(other.m_aliveToken);
            other.m_aliveToken.reset();
            m_id = std::exchange(other.m_id, 0UL);
        }
        return *this;
    }

    ObservableHandle(const ObservableHandle &) = delete;
    ObservableHandle &operator=(const ObservableHandle &) = delete;

    ~ObservableHandle() { remove_listener(); }

    void cancel() { remove_listener(); }

    void remove_listener()
    {
        // Holding the token keeps the source's "alive" answer stable while the listener goes.
        const std::shared_ptr<bool> alive = m_aliveToken.lock();
        if (!alive || m_id == 0 || m_source == nullptr) {
            return;
        }
        m_source->removeListener(m_id);
        m_source = nullptr;
        m_id = 0;
    }

    // 0 for an empty or cancelled handle; all bits set for the handle of an empty callback.
    unsigned long id() const { return m_id; }

private:
    const Source *m_source = nullptr;
    std::weak_ptr<bool> m_aliveToken;
    unsigned long m_id = 0;
};
