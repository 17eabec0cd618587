// Property bags from and to text: name=value files and presets, directory listings, and a
// small YAML dialect in which nested mappings and sequences become nested bags. Only the
// bag's public functions are used here.

#include "mlt_properties.h"
#include "internal/PresetFolders.h"

#include "mlt_factory.h"
#include "mlt_log.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kLineSize = 1024;
// A preset may name another preset through "properties"; a chain that loops stops here.
constexpr int kMaxPresetDepth = 16;
thread_local int t_presetDepth = 0;

constexpr std::string_view kBlanks = " \t";
// Every empty "key:" nests one bag deeper, and closing the result recurses once per level, so
// a hostile file could otherwise exhaust the stack; real documents nest a handful of levels.
constexpr size_t kMaxYamlDepth = 256;

std::string_view trimmed(std::string_view text)
{
    size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(kBlanks);
    return text.substr(start, end - start + 1);
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    size_t end = text.find_last_not_of(kBlanks);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Reads lines of at most kLineSize - 1 bytes (longer lines come in pieces) and calls
// apply(line) without its line end; stops when apply returns false. With onlyLastCharacter
// only one final newline or carriage return goes, else every trailing one.
template <typename Apply>
void forEachFileLine(FILE *file, bool onlyLastCharacter, Apply &&apply)
{
    char buffer[kLineSize];
    while (std::fgets(buffer, sizeof buffer, file)) {
        size_t length = std::strlen(buffer);
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) {
            buffer[--length] = '\0';
            if (onlyLastCharacter)
                break;
        }
        if (!apply(std::string_view(buffer, length)))
            break;
    }
}

// Opens a regular file for reading; null (with errno set) for anything else, so that a
// device or a pipe named as a file cannot keep a reader going for ever.
FILE *openRegularFile(const char *path)
{
    FILE *file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        errno = EINVAL;
        return nullptr;
    }
    return file;
}

// Loads a name=value file into a bag: 0, or the system error number of a failed open.
int loadFile(mlt_properties self, const char *path)
{
    errno = 0;
    FILE *file = openRegularFile(path);
    if (!file)
        return errno ? errno : 1;
    std::string lastKey;
    // Only the final newline (or carriage return) goes, so CR LF lines keep their CR.
    forEachFileLine(file, true, [&](std::string_view line) {
        std::string text(line);
        if (startsWith(text, "."))
            text = lastKey + text;
        else if (size_t equals = text.find('='); equals != std::string::npos)
            lastKey = text.substr(0, equals);
        if (!text.empty() && text[0] != '#')
            mlt_properties_parse(self, text.c_str());
        return true;
    });
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    return readFailed ? EIO : 0;
}

// Preset names come from property values, so they are looked up only below the preset
// folders: a name that could reach elsewhere is refused before any path is built.
int loadPreset(mlt_properties self, const char *name)
{
    if (!mlt::internal::isPresetName(name))
        return 1;
    const char *type = mlt_properties_get(self, "mlt_type");
    const char *service = mlt_properties_get(self, "mlt_service");
    std::string folder = mlt::internal::presetsFolder();
    if (!type || !service || folder.empty())
        return 1;
    std::string base = folder + "/" + type + "/" + service + "/";
    int result = 1;
    if (const char *profile = mlt_environment("MLT_PROFILE"))
        result = loadFile(self, (base + profile + "/" + name).c_str());
    if (result != 0)
        result = loadFile(self, (base + name).c_str());
    return result;
}

int lower(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

// Case-insensitive; "?" is any one character; "*" runs to the next occurrence of the
// character after it (to the end when it ends the pattern). On a mismatch a pattern that
// begins with "*" starts again at the current place in the name; any other pattern fails.
bool matchesPattern(const char *name, const char *pattern)
{
    const char *n = name;
    const char *p = pattern;
    while (*n && *p) {
        if (*p == '*') {
            const char next = p[1];
            if (!next) {
                n += std::strlen(n);
                ++p;
                break;
            }
            while (*n && lower(*n) != lower(next))
                ++n;
            ++p;
        } else if (*p == '?' || lower(*p) == lower(*n)) {
            ++p;
            ++n;
        } else if (pattern[0] == '*') {
            p = pattern;
        } else {
            return false;
        }
    }
    return !*n && !*p;
}

// --- YAML reading ------------------------------------------------------------------------

// Removes the escaping the writer puts on double quotes.
std::string unescaped(std::string_view text)
{
    std::string result;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 1 < text.size() && text[index + 1] == '"')
            ++index;
        result += text[index];
    }
    return result;
}

size_t closingQuote(std::string_view text)
{
    for (size_t index = 1; index < text.size(); ++index) {
        if (text[index] == '\\')
            ++index;
        else if (text[index] == '"')
            return index;
    }
    return std::string_view::npos;
}

// A value: a "#" comment cut and blanks trimmed, then one pair of double quotes removed.
// A quoted value is taken up to its closing quote, so "#" and escapes inside it survive.
std::string scalarValue(std::string_view raw)
{
    std::string_view value = trimmed(raw);
    if (startsWith(value, "\"")) {
        size_t close = closingQuote(value);
        if (close != std::string_view::npos)
            return unescaped(value.substr(1, close - 1));
    }
    value = trimmed(value.substr(0, value.find('#')));
    if (startsWith(value, "\"")) {
        value.remove_prefix(1);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
    }
    return std::string(value);
}

// The position of the ":" of a mapping entry, or npos; a colon inside a quoted scalar
// (which the writer produces for sequence items) does not make a mapping entry.
size_t mappingColon(std::string_view content)
{
    size_t colon = content.find(':');
    if (colon == std::string_view::npos)
        return colon;
    size_t quote = content.find('"');
    return quote < colon ? std::string_view::npos : colon;
}

class YamlReader
{
public:
    YamlReader() : m_root(mlt_properties_new())
    {
        m_stack.push_back(m_root);
        m_sequence.push_back(0);
    }

    ~YamlReader() { mlt_properties_close(m_root); }
    YamlReader(const YamlReader &) = delete;
    YamlReader &operator=(const YamlReader &) = delete;

    // The parsed bag, handed to the caller; null when the document was refused.
    mlt_properties finish()
    {
        flushBlock();
        if (m_failed)
            return nullptr;
        mlt_properties root = m_root;
        m_root = nullptr;
        return root;
    }

    // Takes one line; false once the document has ended or was refused.
    bool take(std::string_view line)
    {
        if (m_failed || !m_root)
            return false;
        if (startsWith(line, "..."))
            return false;
        if (line.empty() || line[0] == '#' || startsWith(line, "---") || startsWith(line, "%YAML")
            || startsWith(line, "% YAML"))
            return true;
        // A line of blanks only matters inside a block (it keeps an empty line there).
        if (!m_block && trimmed(line).empty())
            return true;
        int indent = static_cast<int>(line.find_first_not_of(' '));
        if (indent < 0)
            indent = static_cast<int>(line.size());
        followIndentation(indent);
        std::string_view content = line.substr(static_cast<size_t>(indent));
        bool blockLine = m_block && indent > m_indent;
        if (!blockLine && mappingColon(content) != std::string_view::npos && indent == m_indent)
            mappingEntry(content);
        else if (!blockLine && startsWith(content, "-"))
            sequenceItem(content);
        else
            textLine(line, indent);
        return !m_failed;
    }

private:
    mlt_properties top() const { return m_stack.back(); }

    void followIndentation(int indent)
    {
        if (indent < m_indent) {
            for (int pops = (m_indent - indent) / 2; pops > 0 && m_stack.size() > 1; --pops) {
                m_stack.pop_back();
                m_sequence.pop_back();
            }
            m_indent = indent;
        } else if (indent > m_indent && !m_block) {
            m_indent = indent;
        }
    }

    // False, refusing the whole document, when the new bag would nest too deep or under a
    // private name: bags keep typed data of their own under such names ("_events", "_profile"),
    // which a nested bag would stand in for. The writer never writes private names.
    bool push(const std::string &key)
    {
        if (m_stack.size() > kMaxYamlDepth) {
            mlt_log(nullptr, MLT_LOG_ERROR, "YAML nesting deeper than %zu levels refused\n", kMaxYamlDepth);
            m_failed = true;
            return false;
        }
        if (startsWith(key, "_")) {
            mlt_log(nullptr, MLT_LOG_ERROR, "YAML mapping under the private name %s refused\n", key.c_str());
            m_failed = true;
            return false;
        }
        mlt_properties child = mlt_properties_new();
        if (!child) {
            m_failed = true;
            return false;
        }
        mlt_properties_set_data(top(), key.c_str(), child, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close),
                                nullptr);
        m_stack.push_back(child);
        m_sequence.push_back(0);
        return true;
    }

    std::string nextSequenceKey() { return std::to_string(m_sequence.back()++); }

    // "|" and ">" open a block under the key; its text starts empty.
    void setValue(const std::string &key, const std::string &value)
    {
        if (value == "|" || value == ">") {
            m_block = value[0];
            m_blockKey = key;
            m_blockIndent = -1;
            m_blockBag = nullptr;
            mlt_properties_set(top(), key.c_str(), "");
            return;
        }
        mlt_properties_set(top(), key.c_str(), value.c_str());
    }

    void endBlock()
    {
        flushBlock();
        m_block = 0;
    }

    void mappingEntry(std::string_view content)
    {
        endBlock();
        size_t colon = mappingColon(content);
        std::string key(content.substr(0, colon));
        std::string value = scalarValue(content.substr(colon + 1));
        if (value.empty() && !startsWith(trimmed(content.substr(colon + 1)), "\"")) {
            push(key);
            return;
        }
        if (startsWith(key, "-")) {
            if (!push(nextSequenceKey()))
                return;
            size_t spaces = key.find_first_not_of(' ', 1);
            spaces = spaces == std::string::npos ? key.size() - 1 : spaces - 1;
            key = key.substr(spaces + 1);
            m_indent += static_cast<int>(spaces) + 1;
        }
        setValue(key, value);
    }

    void sequenceItem(std::string_view content)
    {
        endBlock();
        setValue(nextSequenceKey(), scalarValue(content.substr(1)));
    }

    void textLine(std::string_view line, int indent)
    {
        if (m_block == '>') {
            foldLine(trimmed(line));
        } else if (m_block == '|') {
            literalLine(line, indent);
        } else {
            mlt_properties_set(top(), std::string(trimmed(line)).c_str(), "");
        }
    }

    // The text of the open block, held here while its lines arrive (setting the property for
    // every line would copy the text each time); it follows the bag on top of the stack.
    std::string &blockText()
    {
        if (m_blockBag != top()) {
            flushBlock();
            const char *text = mlt_properties_get(top(), m_blockKey.c_str());
            m_blockText = text ? text : "";
            m_blockBag = top();
        }
        return m_blockText;
    }

    void flushBlock()
    {
        if (m_blockBag)
            mlt_properties_set(m_blockBag, m_blockKey.c_str(), m_blockText.c_str());
        m_blockBag = nullptr;
    }

    void foldLine(std::string_view line)
    {
        std::string &text = blockText();
        if (line.empty())
            text += '\n';
        else {
            if (!text.empty() && text.back() != '\n')
                text += ' ';
            text += line;
        }
    }

    void literalLine(std::string_view line, int indent)
    {
        if (m_blockIndent < 0)
            m_blockIndent = indent;
        std::string_view rest = withoutTrailingBlanks(line.substr(static_cast<size_t>(indent)));
        std::string &text = blockText();
        if (!text.empty())
            text += '\n';
        if (indent > m_blockIndent && !rest.empty())
            text.append(static_cast<size_t>(indent - m_blockIndent), ' ');
        text += rest;
    }

    mlt_properties m_root;
    std::vector<mlt_properties> m_stack;
    std::vector<int> m_sequence;
    int m_indent = 0;
    char m_block = 0;
    std::string m_blockKey;
    int m_blockIndent = -1;
    mlt_properties m_blockBag = nullptr;
    std::string m_blockText;
    bool m_failed = false;
};

// --- YAML writing ------------------------------------------------------------------------

void appendBlockLiteral(std::string &out, std::string_view text, size_t indent)
{
    out += "|\n";
    while (true) {
        size_t end = text.find('\n');
        out.append(indent, ' ');
        out += text.substr(0, end);
        out += '\n';
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

void appendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    out += "\"\n";
}

bool needsQuotes(std::string_view text)
{
    return text.find_first_of(":[#") != std::string_view::npos;
}

// A scalar after "- " or "name: "; blockIndent is where the lines of a literal block go.
void appendScalar(std::string &out, std::string_view text, size_t blockIndent)
{
    if (text.find('\n') != std::string_view::npos)
        appendBlockLiteral(out, text, blockIndent);
    else if (needsQuotes(text))
        appendQuoted(out, text);
    else {
        out += text;
        out += '\n';
    }
}

class YamlWriter
{
public:
    explicit YamlWriter(std::string &out) : m_out(out) {}

    // continuesHyphen: the first line of the body goes on the "- " line of a sequence item.
    void body(mlt_properties bag, size_t indent, bool continuesHyphen)
    {
        bool sequence = mlt_properties_is_sequence(bag);
        int count = mlt_properties_count(bag);
        for (int index = 0; index < count; ++index) {
            const char *name = mlt_properties_get_name(bag, index);
            if (!name || name[0] == '_')
                continue;
            const char *text = mlt_properties_get_value(bag, index);
            // Only a data item without a text form is a nested bag (rectangles and other
            // serialisable items are written as their text).
            auto child = text ? nullptr : static_cast<mlt_properties>(mlt_properties_get_data_at(bag, index, nullptr));
            if (sequence)
                sequenceEntry(name, text, child, indent);
            else
                mappingEntry(name, text, child, indent, continuesHyphen);
        }
    }

private:
    void indentUnlessContinuing(size_t indent, bool &continuesHyphen)
    {
        if (!continuesHyphen)
            m_out.append(indent, ' ');
        continuesHyphen = false;
    }

    void sequenceEntry(const char *name, const char *text, mlt_properties child, size_t indent)
    {
        m_out.append(indent, ' ');
        m_out += "- ";
        size_t before = m_out.size();
        if (text && *text)
            appendScalar(m_out, text, indent + std::strlen(name) + 1);
        if (child)
            body(child, indent + 2, true);
        // An empty item still ends its line, so the next item does not run into it.
        if (m_out.size() == before)
            m_out += '\n';
    }

    void mappingEntry(const char *name, const char *text, mlt_properties child, size_t indent,
                      bool &continuesHyphen)
    {
        if (text && *text) {
            indentUnlessContinuing(indent, continuesHyphen);
            m_out += name;
            m_out += ": ";
            appendScalar(m_out, text, indent + std::strlen(name) + 2);
        }
        if (child) {
            indentUnlessContinuing(indent, continuesHyphen);
            m_out += name;
            m_out += ":\n";
            body(child, indent + 2, false);
        }
    }

    std::string &m_out;
};

} // namespace

extern "C" {

mlt_properties mlt_properties_load(const char *path)
{
    mlt_properties self = mlt_properties_new();
    if (self && loadFile(self, path) != 0) {
        mlt_properties_close(self);
        return nullptr;
    }
    return self;
}

int mlt_properties_preset(mlt_properties self, const char *name)
{
    if (!self || !name || !*name || t_presetDepth >= kMaxPresetDepth)
        return 1;
    ++t_presetDepth;
    int result = loadPreset(self, name);
    --t_presetDepth;
    return result;
}

int mlt_properties_save(mlt_properties self, const char *path)
{
    FILE *file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return 1;
    mlt_properties_dump(self, file);
    std::fclose(file);
    return 0;
}

void mlt_properties_dump(mlt_properties self, FILE *output)
{
    if (!output)
        return;
    int count = mlt_properties_count(self);
    for (int index = 0; index < count; ++index) {
        if (const char *value = mlt_properties_get_value(self, index))
            std::fprintf(output, "%s=%s\n", mlt_properties_get_name(self, index), value);
    }
}

void mlt_properties_debug(mlt_properties self, const char *title, FILE *output)
{
    if (!self || !output)
        return;
    std::fprintf(output, "%s: ", title ? title : "");
    std::fprintf(output, "[ ref=%d", mlt_properties_ref_count(self));
    int count = mlt_properties_count(self);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(self, index);
        if (const char *value = mlt_properties_get_value(self, index))
            std::fprintf(output, ", %s=%s", name, value);
        else
            std::fprintf(output, ", %s=%p", name, mlt_properties_get_data_at(self, index, nullptr));
    }
    std::fprintf(output, " ]\n");
}

int mlt_properties_dir_list(mlt_properties self, const char *directory, const char *pattern, int sort)
{
    if (!self)
        return -1;
    DIR *folder = directory ? opendir(directory) : nullptr;
    if (!folder)
        return mlt_properties_count(self);
    while (const dirent *entry = readdir(folder)) {
        const char *name = entry->d_name;
        if (pattern && (name[0] == '.' || !matchesPattern(name, pattern)))
            continue;
        char path[kLineSize];
        std::snprintf(path, sizeof path, "%s/%s", directory, name);
        std::string key = std::to_string(mlt_properties_count(self));
        mlt_properties_set(self, key.c_str(), path);
    }
    closedir(folder);
    return mlt_properties_count(self);
}

mlt_properties mlt_properties_parse_yaml(const char *path)
{
    FILE *file = openRegularFile(path);
    if (!file)
        return nullptr;
    YamlReader reader;
    forEachFileLine(file, false, [&](std::string_view line) { return reader.take(line); });
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    mlt_properties result = reader.finish();
    if (readFailed) {
        mlt_properties_close(result);
        return nullptr;
    }
    return result;
}

mlt_properties mlt_properties_parse_yaml_string(const char *text)
{
    YamlReader reader;
    std::string_view rest(text ? text : "");
    while (!rest.empty()) {
        size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && !reader.take(line))
            break;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return reader.finish();
}

char *mlt_properties_serialise_yaml(mlt_properties self)
{
    if (!self)
        return nullptr;
    std::string out = "---\n";
    YamlWriter(out).body(self, 0, false);
    out += "...\n";
    return strdup(out.c_str());
}

} // extern "C"
