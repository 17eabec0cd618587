#include "MltServiceId.h"

#include <cstring>

namespace Mlt::internal {

namespace {

std::optional<std::string> textOf(const char *text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

const char *pointerOf(const std::optional<std::string> &text)
{
    return text ? text->c_str() : nullptr;
}

} // namespace

ServiceId::ServiceId(const char *id, const char *argument) : id_(textOf(id)), argument_(textOf(argument))
{
    if (!id || argument)
        return;
    if (const char *colon = std::strchr(id, ':')) {
        id_ = std::string(id, colon);
        argument_ = std::string(colon + 1);
    }
}

const char *ServiceId::id() const
{
    return pointerOf(id_);
}

const char *ServiceId::argument() const
{
    return pointerOf(argument_);
}

} // namespace Mlt::internal
