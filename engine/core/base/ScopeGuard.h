#ifndef TARVO_BASE_SCOPE_GUARD_H
#define TARVO_BASE_SCOPE_GUARD_H

#include <functional>

namespace tarvo {

// Runs on_enter at once and on_exit when the guard leaves its scope, also on an
// exception. Both must be non-empty: an empty one throws std::invalid_argument from the
// constructor, before on_enter runs, instead of failing later inside the destructor.
class ScopeGuard
{
public:
    ScopeGuard(std::function<void()> on_enter, std::function<void()> on_exit);
    ~ScopeGuard();

    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    std::function<void()> on_exit_;
};

} // namespace tarvo

#endif
