// The part of an XMP core that the DNG code reads: the attributes of the first Description
// element, found as root element > first "rdf:RDF" (else "RDF") child > first
// "rdf:Description" (else "Description") child. Parsed with expat, without namespace
// processing, so names are compared as written ("prefix:local").
#ifndef ENGINE_DECODE_DNG_XMP_CORE_DOCUMENT_H
#define ENGINE_DECODE_DNG_XMP_CORE_DOCUMENT_H

#include <string>
#include <utility>
#include <vector>

class XmpCoreDocument
{
public:
    enum class Status
    {
        Ok,
        ParseError,
        NoRootElement,
        NoRdfElement,
        NoDescriptionElement,
    };

    using Attribute = std::pair<std::string, std::string>;

    // The whole text must be well-formed XML; character and predefined entities are resolved.
    static XmpCoreDocument parse(const std::string& core);

    Status status() const { return status_; }
    // The expat error code when status() is ParseError, else 0.
    int errorCode() const { return error_code_; }
    // Name and value of each attribute of the Description element, in document order.
    const std::vector<Attribute>& descriptionAttributes() const { return attributes_; }

private:
    Status status_ = Status::NoRootElement;
    int error_code_ = 0;
    std::vector<Attribute> attributes_;
};

#endif
