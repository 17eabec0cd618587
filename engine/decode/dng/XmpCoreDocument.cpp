#include "XmpCoreDocument.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// expat takes int lengths; larger texts are fed in pieces.
constexpr size_t kParsePiece = 1 << 20;

using Attributes = std::vector<XmpCoreDocument::Attribute>;

// The first Description-like children of one RDF-like element; the prefixed name is
// preferred, so both are kept until the document ends.
struct RdfCandidate
{
    bool seen = false;
    std::optional<Attributes> prefixed;
    std::optional<Attributes> plain;
};

struct Collector
{
    int depth = 0;
    bool root_seen = false;
    RdfCandidate rdf_prefixed;
    RdfCandidate rdf_plain;
    // The candidate whose element is open at depth 2, if any.
    RdfCandidate* open_rdf = nullptr;
};

Attributes copyAttributes(const XML_Char** attributes)
{
    Attributes copy;
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
        copy.emplace_back(attributes[i], attributes[i + 1]);
    return copy;
}

void enterRdfChild(RdfCandidate& rdf, const char* name, const XML_Char** attributes)
{
    if (std::strcmp(name, "rdf:Description") == 0 && !rdf.prefixed)
        rdf.prefixed = copyAttributes(attributes);
    else if (std::strcmp(name, "Description") == 0 && !rdf.plain)
        rdf.plain = copyAttributes(attributes);
}

RdfCandidate* claimRdf(Collector& collector, const char* name)
{
    RdfCandidate* candidate = nullptr;
    if (std::strcmp(name, "rdf:RDF") == 0)
        candidate = &collector.rdf_prefixed;
    else if (std::strcmp(name, "RDF") == 0)
        candidate = &collector.rdf_plain;
    // Only the first element of each name counts.
    if (!candidate || candidate->seen)
        return nullptr;
    candidate->seen = true;
    return candidate;
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes)
{
    auto* collector = static_cast<Collector*>(user);
    ++collector->depth;
    if (collector->depth == 1)
        collector->root_seen = true;
    else if (collector->depth == 2)
        collector->open_rdf = claimRdf(*collector, name);
    else if (collector->depth == 3 && collector->open_rdf)
        enterRdfChild(*collector->open_rdf, name, attributes);
}

void XMLCALL onEnd(void* user, const XML_Char*)
{
    auto* collector = static_cast<Collector*>(user);
    if (collector->depth == 2)
        collector->open_rdf = nullptr;
    --collector->depth;
}

// 0 when the whole text parsed, else expat's error code.
int runParser(const std::string& text, Collector& collector)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return XML_ERROR_NO_MEMORY;
    XML_SetUserData(parser, &collector);
    XML_SetElementHandler(parser, onStart, onEnd);
    int error = 0;
    size_t position = 0;
    do
    {
        const size_t piece = std::min(kParsePiece, text.size() - position);
        const bool last = position + piece == text.size();
        if (XML_Parse(parser, text.data() + position, static_cast<int>(piece), last) != XML_STATUS_OK)
            error = XML_GetErrorCode(parser);
        position += piece;
    } while (error == 0 && position < text.size());
    XML_ParserFree(parser);
    return error;
}

const RdfCandidate* chosenRdf(const Collector& collector)
{
    if (collector.rdf_prefixed.seen)
        return &collector.rdf_prefixed;
    if (collector.rdf_plain.seen)
        return &collector.rdf_plain;
    return nullptr;
}

} // namespace

XmpCoreDocument XmpCoreDocument::parse(const std::string& core)
{
    XmpCoreDocument document;
    Collector collector;
    document.error_code_ = runParser(core, collector);
    if (document.error_code_ != 0)
    {
        document.status_ = Status::ParseError;
        return document;
    }
    if (!collector.root_seen)
        return document;
    const RdfCandidate* rdf = chosenRdf(collector);
    if (!rdf)
    {
        document.status_ = Status::NoRdfElement;
        return document;
    }
    const std::optional<Attributes>& description = rdf->prefixed ? rdf->prefixed : rdf->plain;
    if (!description)
    {
        document.status_ = Status::NoDescriptionElement;
        return document;
    }
    document.status_ = Status::Ok;
    document.attributes_ = *description;
    return document;
}
