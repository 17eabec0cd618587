#include "mlt_tokeniser.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kCapacityStep = 20;

void clearTokens(mlt_tokeniser tokeniser)
{
    for (int index = 0; index < tokeniser->count; ++index)
        std::free(tokeniser->tokens[index]);
    tokeniser->count = 0;
    std::free(tokeniser->input);
    tokeniser->input = nullptr;
}

char *duplicate(std::string_view text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

bool storeToken(mlt_tokeniser tokeniser, std::string_view token)
{
    if (tokeniser->count == tokeniser->capacity) {
        const int capacity = tokeniser->capacity + kCapacityStep;
        void *grown = std::realloc(tokeniser->tokens, sizeof(char *) * std::size_t(capacity));
        if (!grown)
            return false;
        tokeniser->tokens = static_cast<char **>(grown);
        tokeniser->capacity = capacity;
    }
    char *copy = duplicate(token);
    if (!copy)
        return false;
    tokeniser->tokens[tokeniser->count++] = copy;
    return true;
}

// A token with a double quote that it does not end with has a quoted part still open.
bool quoteOpen(const std::string &token)
{
    return token.find('"') != std::string::npos && token.back() != '"';
}

} // namespace

extern "C" {

mlt_tokeniser mlt_tokeniser_init(void)
{
    return static_cast<mlt_tokeniser>(std::calloc(1, sizeof(struct mlt_tokeniser_s)));
}

int mlt_tokeniser_parse_new(mlt_tokeniser tokeniser, const char *text, const char *delimiter)
{
    if (!tokeniser)
        return 0;
    clearTokens(tokeniser);
    const std::string_view source = text ? text : "";
    tokeniser->input = duplicate(source);

    // An empty delimiter would match at every place without consuming anything.
    const std::string_view delim = delimiter ? delimiter : "";
    std::string_view rest = source;
    std::string token;
    while (true) {
        const std::size_t found = delim.empty() ? std::string_view::npos : rest.find(delim);
        if (found == std::string_view::npos) {
            token.append(rest);
            break;
        }
        if (found == 0) {
            rest.remove_prefix(delim.size());
            continue;
        }
        token.append(rest.substr(0, found));
        rest.remove_prefix(found);
        if (quoteOpen(token)) {
            while (rest.substr(0, delim.size()) == delim) {
                token.append(delim);
                rest.remove_prefix(delim.size());
            }
        } else {
            storeToken(tokeniser, token);
            token.clear();
        }
    }

    const int before = tokeniser->count;
    storeToken(tokeniser, token);
    return token.empty() ? 1 - before : tokeniser->count;
}

char *mlt_tokeniser_get_input(mlt_tokeniser tokeniser)
{
    return tokeniser ? tokeniser->input : nullptr;
}

int mlt_tokeniser_count(mlt_tokeniser tokeniser)
{
    return tokeniser ? tokeniser->count : 0;
}

char *mlt_tokeniser_get_string(mlt_tokeniser tokeniser, int index)
{
    if (!tokeniser || index < 0 || index >= tokeniser->count)
        return nullptr;
    return tokeniser->tokens[index];
}

void mlt_tokeniser_close(mlt_tokeniser tokeniser)
{
    if (!tokeniser)
        return;
    clearTokens(tokeniser);
    std::free(tokeniser->tokens);
    std::free(tokeniser);
}

} // extern "C"
