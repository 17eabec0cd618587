// The process-wide table of XMP namespaces and their prefixes that the DNG writer uses when it
// adds properties. The common namespaces are known from the start. Thread-safe.
#ifndef ENGINE_DECODE_DNG_XMP_NAMESPACE_REGISTRY_H
#define ENGINE_DECODE_DNG_XMP_NAMESPACE_REGISTRY_H

#include <map>
#include <mutex>
#include <optional>
#include <string>

class XmpNamespaceRegistry
{
public:
    static XmpNamespaceRegistry& global();

    // True when the URI now has the suggested prefix. A known URI keeps its prefix; a new URI
    // whose suggested prefix is taken gets "prefix_N_". registered receives the prefix in use.
    bool registerNamespace(const std::string& uri, const std::string& suggested, std::string& registered);
    std::optional<std::string> prefixOf(const std::string& uri) const;

private:
    XmpNamespaceRegistry();

    mutable std::mutex lock_;
    std::map<std::string, std::string> prefix_of_uri_;
    std::map<std::string, std::string> uri_of_prefix_;
};

#endif
