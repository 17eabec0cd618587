// One entry of a property store: a value of one of a few kinds plus its text copy.
#pragma once

#include "mlt_types.h"

#include <cstdint>
#include <string>
#include <variant>

namespace mlt::internal {

// What a slot can hold. The C interface stores only cells (mlt_property); the other kinds
// are used by the store itself (mirrored values) and are invisible to that interface.
using SlotValue = std::variant<std::monostate, int32_t, int64_t, double, bool, std::string, mlt_property>;

// Returned by index access for an index out of range.
extern const SlotValue s_emptyValue;

class PropertySlot
{
public:
    PropertySlot() = default;
    explicit PropertySlot(SlotValue value);

    const SlotValue &value() const { return m_value; }
    // Kept in step with the value so that text reads need no conversion.
    const std::string &text() const { return m_text; }
    void setValue(SlotValue value);

    // The cell held by this slot, or null when it holds another kind.
    mlt_property cell() const;

    static mlt_property cellOf(const SlotValue &value);
    static std::string textOf(const SlotValue &value);

private:
    SlotValue m_value;
    std::string m_text;
};

} // namespace mlt::internal
