#include "internal/PropertySlot.h"

#include <utility>

namespace mlt::internal {

const SlotValue s_emptyValue;

PropertySlot::PropertySlot(SlotValue value)
{
    setValue(std::move(value));
}

void PropertySlot::setValue(SlotValue value)
{
    m_value = std::move(value);
    m_text = textOf(m_value);
}

mlt_property PropertySlot::cell() const
{
    return cellOf(m_value);
}

mlt_property PropertySlot::cellOf(const SlotValue &value)
{
    const mlt_property *cell = std::get_if<mlt_property>(&value);
    return cell ? *cell : nullptr;
}

std::string PropertySlot::textOf(const SlotValue &value)
{
    struct Text
    {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "1" : "0"; }
        std::string operator()(const std::string &v) const { return v; }
        std::string operator()(mlt_property) const { return "mlt_property"; }
    };
    return std::visit(Text{}, value);
}

} // namespace mlt::internal
