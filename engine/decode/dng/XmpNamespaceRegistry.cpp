#include "XmpNamespaceRegistry.h"

namespace {

struct KnownNamespace
{
    const char* prefix;
    const char* uri;
};

constexpr KnownNamespace kKnownNamespaces[] = {
    {"x", "adobe:ns:meta/"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
    {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/"},
    {"exif", "http://ns.adobe.com/exif/1.0/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
    {"aux", "http://ns.adobe.com/exif/1.0/aux/"},
    {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
    {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
};

} // namespace

XmpNamespaceRegistry& XmpNamespaceRegistry::global()
{
    static XmpNamespaceRegistry registry;
    return registry;
}

XmpNamespaceRegistry::XmpNamespaceRegistry()
{
    for (const KnownNamespace& known : kKnownNamespaces)
    {
        prefix_of_uri_[known.uri] = known.prefix;
        uri_of_prefix_[known.prefix] = known.uri;
    }
}

bool XmpNamespaceRegistry::registerNamespace(const std::string& uri, const std::string& suggested,
                                             std::string& registered)
{
    std::lock_guard guard(lock_);
    const auto known = prefix_of_uri_.find(uri);
    if (known != prefix_of_uri_.end())
    {
        registered = known->second;
        return registered == suggested;
    }
    registered = suggested;
    for (int suffix = 1; uri_of_prefix_.count(registered) != 0; ++suffix)
        registered = suggested + "_" + std::to_string(suffix) + "_";
    prefix_of_uri_[uri] = registered;
    uri_of_prefix_[registered] = uri;
    return registered == suggested;
}

std::optional<std::string> XmpNamespaceRegistry::prefixOf(const std::string& uri) const
{
    std::lock_guard guard(lock_);
    const auto known = prefix_of_uri_.find(uri);
    if (known == prefix_of_uri_.end())
        return std::nullopt;
    return known->second;
}
