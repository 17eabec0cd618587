#include "PropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

using tinyxml2::XMLElement;

std::string textOf(const XMLElement *element)
{
    const char *text = element->GetText();
    return text ? text : "";
}

std::optional<PropertyList::Value> valueOf(const XMLElement *element)
{
    const std::string kind = element->Name();
    if (kind == "true" || kind == "false")
        return PropertyList::Value(kind == "true");
    if (kind == "string")
        return PropertyList::Value(textOf(element));
    if (kind == "integer") {
        int64_t value = 0;
        if (element->QueryInt64Text(&value) == tinyxml2::XML_SUCCESS)
            return PropertyList::Value(value);
        return std::nullopt;
    }
    if (kind == "real") {
        double value = 0.0;
        if (element->QueryDoubleText(&value) == tinyxml2::XML_SUCCESS)
            return PropertyList::Value(value);
    }
    return std::nullopt;
}

const XMLElement *rootDictionary(const tinyxml2::XMLDocument &document)
{
    const XMLElement *root = document.RootElement();
    if (root && std::string(root->Name()) == "plist")
        root = root->FirstChildElement();
    return root && std::string(root->Name()) == "dict" ? root : nullptr;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct Describe
{
    std::string operator()(bool value) const { return value ? "1" : "0"; }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(double value) const { return std::to_string(value); }
    std::string operator()(const std::string &value) const { return "\"" + value + "\""; }
};

struct AsBool
{
    bool operator()(bool value) const { return value; }
    bool operator()(int64_t value) const { return value != 0; }
    bool operator()(double value) const { return value != 0.0; }
    bool operator()(const std::string &value) const
    {
        const std::string text = lowered(value);
        return text == "1" || text == "true" || text == "yes";
    }
};

} // namespace

bool PropertyList::load(const std::string &path)
{
    entries_.clear();
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const XMLElement *dictionary = rootDictionary(document);
    if (!dictionary)
        return false;
    for (const XMLElement *key = dictionary->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const XMLElement *value = key->NextSiblingElement();
        if (!value || std::string(value->Name()) == "key")
            continue;
        if (std::optional<Value> parsed = valueOf(value))
            entries_[textOf(key)] = std::move(*parsed);
    }
    return true;
}

const PropertyList::Value *PropertyList::find(const std::string &key) const
{
    const auto found = entries_.find(key);
    return found != entries_.end() ? &found->second : nullptr;
}

bool PropertyList::boolValue(const std::string &key, bool fallback) const
{
    const Value *value = find(key);
    return value ? std::visit(AsBool(), *value) : fallback;
}

std::string PropertyList::description() const
{
    std::string text = "{";
    for (const auto &[key, value] : entries_)
        text += "\n    " + key + " = " + std::visit(Describe(), value) + ";";
    return text + "\n}";
}
