#include "ABConfigItem.h"

ABConfigItem ABConfigItem::fromString(const char *text)
{
    ABConfigItem item;
    item.type = kString;
    item.string_value = text ? text : "";
    return item;
}

ABConfigItem ABConfigItem::fromInteger(int32_t value)
{
    ABConfigItem item;
    item.type = kInteger;
    item.int_value = value;
    return item;
}

ABConfigItem ABConfigItem::fromReal(double value)
{
    ABConfigItem item;
    item.type = kReal;
    item.double_value = value;
    return item;
}

ABConfigItem ABConfigItem::fromBoolean(bool value)
{
    ABConfigItem item;
    item.type = kBoolean;
    item.bool_value = value;
    return item;
}

int32_t ABConfigItem::asInteger() const
{
    return type == kInteger ? int_value : 0;
}

std::string ABConfigItem::asString() const
{
    return type == kString ? string_value : std::string();
}
