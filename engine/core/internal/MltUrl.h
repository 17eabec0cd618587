/*
 * MltUrl.h -- URLs as the engine keeps them: their text (RFC 3986 characters only) with the
 * scheme and path taken apart. Resource strings become URLs through avasset_url.
 */
#ifndef INTERNAL_MLT_URL_H
#define INTERNAL_MLT_URL_H

#include <optional>
#include <string>
#include <string_view>

class MltUrl
{
public:
    // Null unless every character is one a URL may hold (a '%' only before two hex digits),
    // there is at most one '#' and '[' and ']' appear only in the authority.
    static std::optional<MltUrl> parse(std::string_view text);
    // "file://" and the path with the characters a path may not hold percent-encoded.
    static MltUrl fileUrl(std::string_view absolutePath);
    // Every byte outside the unreserved characters and ":/?#[]@!$&'()*+,;=" percent-encoded,
    // '%' included: the second try for a resource string that does not parse.
    static std::string encodeForUrl(std::string_view text);
    // Every '%' followed by two hex digits replaced by the byte they give; any other '%' is kept.
    static std::string percentDecoded(std::string_view text);

    const std::string &absoluteString() const { return text_; }
    // Lower-case scheme, empty for a relative URL.
    const std::string &scheme() const { return scheme_; }
    // The path with its percent escapes decoded.
    std::string path() const;

private:
    std::string text_;
    std::string scheme_;
    std::string rawPath_;
};

#endif
