#include "ScopeGuard.h"

#include <stdexcept>

namespace tarvo {

ScopeGuard::ScopeGuard(std::function<void()> on_enter, std::function<void()> on_exit)
    : on_exit_(std::move(on_exit))
{
    if (!on_enter || !on_exit_)
        throw std::invalid_argument("ScopeGuard needs both an enter and an exit function");
    on_enter();
}

ScopeGuard::~ScopeGuard()
{
    on_exit_();
}

} // namespace tarvo
