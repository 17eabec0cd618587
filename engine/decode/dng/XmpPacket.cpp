#include "XmpPacket.h"

#include "DNGUtil.h"
#include "XmpNamespaceRegistry.h"

#include <expat.h>

#include <climits>
#include <memory>

namespace {

constexpr char kXmlns[] = "xmlns";
constexpr char kPacketBegin[] = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr char kPacketEnd[] = "\n<?xpacket end=\"w\"?>";
constexpr char kEmptyHead[] = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                              "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
constexpr char kEmptyTail[] = "</rdf:RDF></x:xmpmeta>";

std::string localName(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The prefix a namespace declaration attribute declares ("" for the default namespace).
std::optional<std::string> declaredPrefix(const std::string& attribute)
{
    if (attribute == kXmlns)
        return std::string();
    if (attribute.rfind("xmlns:", 0) == 0)
        return attribute.substr(6);
    return std::nullopt;
}

std::string escape(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (char c : value)
    {
        switch (c)
        {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        case '\t': text += "&#x9;"; break;
        case '\n': text += "&#xA;"; break;
        case '\r': text += "&#xD;"; break;
        default: text += c;
        }
    }
    return text;
}

bool isSimpleName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/[]:?=\"<>& ") == std::string::npos;
}

struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

// Finds the first rdf:RDF > rdf:Description element and where its start tag lies in the core.
class XmpPacketParser
{
public:
    static bool parse(const std::string& core, XmpPacket& packet);

private:
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* data, const XML_Char* name);

    void startChild(const XML_Char* name);
    void endChild();

    XML_Parser parser_ = nullptr;
    std::vector<std::string> open_;
    std::vector<std::vector<XmpPacket::Attribute>> declarations_;
    bool found_ = false;
    bool inside_ = false;
    size_t description_depth_ = 0;
    XML_Index start_ = 0;
    int length_ = 0;
    XML_Index child_start_ = 0;
    int child_start_length_ = 0;
    std::string child_name_;
    std::vector<XmpPacket::Child> children_; // ranges in the core
    XmpPacket* packet_ = nullptr;
};

void XmpPacketParser::startChild(const XML_Char* name)
{
    child_start_ = XML_GetCurrentByteIndex(parser_);
    child_start_length_ = XML_GetCurrentByteCount(parser_);
    child_name_ = name;
}

// An empty element reports its end with no bytes of its own: its start tag is all of it.
void XmpPacketParser::endChild()
{
    const int count = XML_GetCurrentByteCount(parser_);
    const XML_Index end = count > 0 ? XML_GetCurrentByteIndex(parser_) + count : child_start_ + child_start_length_;
    if (child_start_ >= 0 && end >= child_start_)
        children_.push_back({child_name_, static_cast<size_t>(child_start_), static_cast<size_t>(end)});
}

void XMLCALL XmpPacketParser::onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* self = static_cast<XmpPacketParser*>(data);
    std::vector<XmpPacket::Attribute> all;
    std::vector<XmpPacket::Attribute> declarations;
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
    {
        all.emplace_back(attributes[i], attributes[i + 1]);
        if (std::optional<std::string> prefix = declaredPrefix(attributes[i]))
            declarations.emplace_back(*prefix, attributes[i + 1]);
    }
    const bool in_rdf = !self->open_.empty() && localName(self->open_.back()) == "RDF";
    if (self->inside_ && self->open_.size() == self->description_depth_ + 1)
        self->startChild(name);
    if (!self->found_ && in_rdf && localName(name) == "Description")
    {
        self->found_ = true;
        self->inside_ = true;
        self->description_depth_ = self->open_.size();
        self->start_ = XML_GetCurrentByteIndex(self->parser_);
        self->length_ = XML_GetCurrentByteCount(self->parser_);
        self->packet_->element_ = name;
        self->packet_->attributes_ = std::move(all);
        self->packet_->inherited_.clear();
        for (const auto& level : self->declarations_)
            self->packet_->inherited_.insert(self->packet_->inherited_.end(), level.begin(), level.end());
    }
    self->open_.emplace_back(name);
    self->declarations_.push_back(std::move(declarations));
}

void XMLCALL XmpPacketParser::onEnd(void* data, const XML_Char*)
{
    auto* self = static_cast<XmpPacketParser*>(data);
    self->open_.pop_back();
    self->declarations_.pop_back();
    if (self->inside_ && self->open_.size() == self->description_depth_ + 1)
        self->endChild();
    else if (self->inside_ && self->open_.size() == self->description_depth_)
        self->inside_ = false;
}

bool XmpPacketParser::parse(const std::string& core, XmpPacket& packet)
{
    if (core.empty() || core.size() > static_cast<size_t>(INT_MAX))
        return false;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser)
        return false;
    XmpPacketParser state;
    state.parser_ = parser.get();
    state.packet_ = &packet;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    if (XML_Parse(parser.get(), core.data(), static_cast<int>(core.size()), XML_TRUE) != XML_STATUS_OK ||
        !state.found_ || state.start_ < 0 || state.length_ <= 0)
        return false;
    const size_t start = static_cast<size_t>(state.start_);
    const size_t length = static_cast<size_t>(state.length_);
    if (start > core.size() || length > core.size() - start)
        return false;
    const std::string tag = core.substr(start, length);
    packet.self_closing_ = tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "/>") == 0;
    packet.head_ = core.substr(0, start);
    packet.tail_ = core.substr(start + length);
    packet.children_.clear();
    for (const XmpPacket::Child& child : state.children_)
    {
        if (child.begin >= start + length && child.end <= core.size())
            packet.children_.push_back({child.name, child.begin - start - length, child.end - start - length});
    }
    return true;
}

XmpPacket::XmpPacket()
    : head_(kEmptyHead), tail_(kEmptyTail), element_("rdf:Description"), attributes_{{"rdf:about", ""}},
      inherited_{{"x", "adobe:ns:meta/"}, {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"}}
{
}

XmpPacket XmpPacket::parse(const std::string& packet)
{
    XmpPacket parsed;
    if (XmpPacketParser::parse(DNGUtil::extractXmpCore(packet), parsed))
        return parsed;
    return XmpPacket();
}

std::optional<std::string> XmpPacket::prefixInScope(const std::string& uri) const
{
    for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it)
    {
        std::optional<std::string> prefix = declaredPrefix(it->first);
        if (prefix && !prefix->empty() && it->second == uri)
            return prefix;
    }
    for (auto it = inherited_.rbegin(); it != inherited_.rend(); ++it)
    {
        if (!it->first.empty() && it->second == uri && uriOfPrefix(it->first) == uri)
            return it->first;
    }
    return std::nullopt;
}

std::optional<std::string> XmpPacket::uriOfPrefix(const std::string& prefix) const
{
    const std::string name = std::string(kXmlns) + ":" + prefix;
    for (const Attribute& attribute : attributes_)
    {
        if (attribute.first == name)
            return attribute.second;
    }
    for (auto it = inherited_.rbegin(); it != inherited_.rend(); ++it)
    {
        if (it->first == prefix)
            return it->second;
    }
    return std::nullopt;
}

std::string XmpPacket::declarePrefix(const std::string& uri, const std::string& registered)
{
    std::string prefix = registered;
    for (int suffix = 1; uriOfPrefix(prefix); ++suffix)
        prefix = registered + "_" + std::to_string(suffix) + "_";
    attributes_.emplace_back(std::string(kXmlns) + ":" + prefix, uri);
    return prefix;
}

bool XmpPacket::setProperty(const std::string& uri, const std::string& name, const std::string& value)
{
    if (!isSimpleName(name))
        return false;
    std::optional<std::string> prefix = prefixInScope(uri);
    if (!prefix)
    {
        const std::optional<std::string> registered = XmpNamespaceRegistry::global().prefixOf(uri);
        if (!registered)
            return false;
        prefix = declarePrefix(uri, *registered);
    }
    const std::string qualified = *prefix + ":" + name;
    removeChild(qualified);
    for (Attribute& attribute : attributes_)
    {
        if (attribute.first == qualified)
        {
            attribute.second = value;
            return true;
        }
    }
    attributes_.emplace_back(qualified, value);
    return true;
}

void XmpPacket::removeChild(const std::string& qualified)
{
    for (size_t i = children_.size(); i-- > 0;)
    {
        if (children_[i].name != qualified)
            continue;
        const size_t begin = children_[i].begin;
        const size_t length = children_[i].end - begin;
        tail_.erase(begin, length);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        for (Child& later : children_)
        {
            if (later.begin >= begin + length)
            {
                later.begin -= length;
                later.end -= length;
            }
        }
    }
}

std::optional<std::string> XmpPacket::property(const std::string& uri, const std::string& name) const
{
    const std::optional<std::string> prefix = prefixInScope(uri);
    if (!prefix)
        return std::nullopt;
    const std::string qualified = *prefix + ":" + name;
    for (const Attribute& attribute : attributes_)
    {
        if (attribute.first == qualified)
            return attribute.second;
    }
    return std::nullopt;
}

std::string XmpPacket::startTag() const
{
    std::string tag = "<" + element_;
    for (const Attribute& attribute : attributes_)
        tag += " " + attribute.first + "=\"" + escape(attribute.second) + "\"";
    tag += self_closing_ ? "/>" : ">";
    return tag;
}

std::string XmpPacket::serialize() const
{
    return kPacketBegin + head_ + startTag() + tail_ + kPacketEnd;
}
