// An XMP packet the DNG writer edits: the source's packet kept as written, with simple
// properties set as attributes of its first rdf:Description element, where the DNG reader
// looks for them (a child element of that Description with the same name is removed, so the
// property is not stated twice). A packet that does not parse is replaced by an empty one.
#ifndef ENGINE_DECODE_DNG_XMP_PACKET_H
#define ENGINE_DECODE_DNG_XMP_PACKET_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

class XmpPacket
{
public:
    using Attribute = std::pair<std::string, std::string>;

    // One empty Description.
    XmpPacket();
    // The core of the packet; an empty packet when there is none, it is not well-formed or it
    // has no rdf:RDF > rdf:Description element.
    static XmpPacket parse(const std::string& packet);

    // name is a simple property name (no path). The prefix is the one the packet already
    // declares for the namespace, else the registered one (declared on the Description). False
    // when the name is not simple or the namespace has no prefix anywhere.
    bool setProperty(const std::string& uri, const std::string& name, const std::string& value);
    // The value of the property as an attribute of the first Description.
    std::optional<std::string> property(const std::string& uri, const std::string& name) const;
    // The whole packet, with the xpacket processing instructions.
    std::string serialize() const;

private:
    std::optional<std::string> prefixInScope(const std::string& uri) const;
    std::optional<std::string> uriOfPrefix(const std::string& prefix) const;
    std::string declarePrefix(const std::string& uri, const std::string& registered);
    std::string startTag() const;
    void removeChild(const std::string& qualified);

    // A child element of the Description, as a byte range of tail_.
    struct Child
    {
        std::string name;
        size_t begin = 0;
        size_t end = 0;
    };

    std::string head_; // the core before the Description's start tag
    std::string tail_; // the core after it
    std::string element_;
    bool self_closing_ = true;
    std::vector<Attribute> attributes_;
    std::vector<Attribute> inherited_; // (prefix, URI) declared by the ancestors, outermost first
    std::vector<Child> children_;

    friend class XmpPacketParser;
};

#endif
