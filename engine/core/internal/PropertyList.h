/*
 * PropertyList.h -- reads an XML property list whose root is a dictionary of plain values
 * (booleans, integers, reals, strings). Nested dictionaries, arrays, data and dates are not
 * kept; the engine's settings files hold none.
 */
#ifndef INTERNAL_PROPERTY_LIST_H
#define INTERNAL_PROPERTY_LIST_H

#include <cstdint>
#include <map>
#include <string>
#include <variant>

class PropertyList
{
public:
    using Value = std::variant<bool, int64_t, double, std::string>;

    // False, leaving the list empty, when the file is missing, is not XML or has no dictionary
    // at its root.
    bool load(const std::string &path);

    // Null when the key is absent.
    const Value *find(const std::string &key) const;
    // The value as a boolean: booleans as they are, numbers when non-zero, the texts "1",
    // "true" and "yes" (any case); nothing for an absent key.
    bool boolValue(const std::string &key, bool fallback) const;
    // "{ key = value; ... }", for logs.
    std::string description() const;

private:
    std::map<std::string, Value> entries_;
};

#endif
