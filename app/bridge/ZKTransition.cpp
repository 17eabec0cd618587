#include "ZKTransition.h"

ZKTransition::ZKTransition(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg)
    // An empty id names no service; the engine wrapper must not be handed a null one.
    : Mlt::Transition(ZKProfile::orNone(profile), id ? id : "", arg)
    , m_profile(std::move(profile))
{
}

ZKTransition::~ZKTransition() = default;

void ZKTransition::setLength(long long length)
{
    set_in_and_out(0, length - 1);
}

std::int64_t ZKTransition::length()
{
    return get_transition() ? get_length() : 0;
}

bool ZKTransition::overlap()
{
    return get_transition() && get_int("non_overlap") == 0;
}

std::int64_t ZKTransition::overlapLength()
{
    return overlap() ? get_length() : 0;
}

std::string ZKTransition::get_string(const char *name)
{
    if (!get_properties())
        return {};
    const char *text = get(name);
    return text ? std::string(text) : std::string();
}

std::string ZKTransition::slug()
{
    return get_transition() ? get_string("slug") : std::string();
}
