/*
 * ABConfigItem.h -- one value of the engine's run-time settings table (AVFRuntimeConfig).
 */
#ifndef AB_CONFIG_ITEM_H
#define AB_CONFIG_ITEM_H

#include <cstdint>
#include <string>

struct ABConfigItem
{
    enum Type : int32_t
    {
        kNone = 0,
        kString = 1,
        kInteger = 2,
        kReal = 3,
        kBoolean = 4
    };

    int32_t type = kNone;
    std::string string_value;
    int32_t int_value = 0;
    double double_value = 0.0;
    bool bool_value = false;

    // A text item; null gives the empty text.
    static ABConfigItem fromString(const char *text);
    static ABConfigItem fromInteger(int32_t value);
    static ABConfigItem fromReal(double value);
    static ABConfigItem fromBoolean(bool value);

    // A value read through another kind than its own is 0 or the empty text.
    int32_t asInteger() const;
    std::string asString() const;
};

#endif
