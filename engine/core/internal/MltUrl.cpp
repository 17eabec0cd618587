#include "MltUrl.h"

#include <algorithm>
#include <cstring>

namespace {

// ASCII only, whatever the process locale says about the bytes of other characters.
bool isAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(unsigned char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9');
}

bool isUnreserved(unsigned char c)
{
    return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isReserved(unsigned char c)
{
    return c && std::strchr(":/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool isPathCharacter(unsigned char c)
{
    return isUnreserved(c) || (c && std::strchr("!$&'()*+,;=:@/", c) != nullptr);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool hasOnlyUrlCharacters(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isReserved(c)) {
            return false;
        }
    }
    return true;
}

// The length of a valid scheme ending at the first ':', 0 when the text has none.
size_t schemeLength(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(static_cast<unsigned char>(text[0])))
        return 0;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isAlnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return colon;
}

template <typename Allowed>
std::string percentEncode(std::string_view text, Allowed allowed)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (allowed(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

} // namespace

std::optional<MltUrl> MltUrl::parse(std::string_view text)
{
    if (!hasOnlyUrlCharacters(text) || std::count(text.begin(), text.end(), '#') > 1)
        return std::nullopt;

    MltUrl url;
    url.text_ = std::string(text);
    const size_t scheme = schemeLength(text);
    if (scheme) {
        url.scheme_ = std::string(text.substr(0, scheme));
        std::transform(url.scheme_.begin(), url.scheme_.end(), url.scheme_.begin(),
                       [](unsigned char c) { return isAlpha(c) ? char(c | 0x20) : char(c); });
        text.remove_prefix(scheme + 1);
    }
    if (text.substr(0, 2) == "//") {
        const size_t end = std::min(text.find_first_of("/?#", 2), text.size());
        text.remove_prefix(end);
    }
    if (text.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    url.rawPath_ = std::string(text.substr(0, text.find_first_of("?#")));
    return url;
}

MltUrl MltUrl::fileUrl(std::string_view absolutePath)
{
    MltUrl url;
    url.scheme_ = "file";
    url.rawPath_ = percentEncode(absolutePath, isPathCharacter);
    url.text_ = "file://" + url.rawPath_;
    return url;
}

std::string MltUrl::encodeForUrl(std::string_view text)
{
    return percentEncode(text, [](unsigned char c) { return isUnreserved(c) || isReserved(c); });
}

std::string MltUrl::percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string MltUrl::path() const
{
    return percentDecoded(rawPath_);
}
