/*
 * Reads a table of text entries, written as key = value; or just key;, into a map from key to
 * value. Loading checks and reads the file, then parsing brings the bytes to valid UTF-8 and hands
 * them to a one-pass parser. The parser moves a single position forward through the text, and the
 * first error ends the whole parse, so no partly filled table is returned. Lookups then search the
 * finished map.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/TextEncoding.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace tov {

namespace {

// Appends code as one to four UTF-8 bytes, six bits in each byte after the first. U+00E9 takes the
// second branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9. The caller must
// pass no surrogate and nothing above 0x10FFFF, which unicodeEscape ensures.
void appendCodePoint(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The slash counts, so a/b is one bare word; a comment after a bare word therefore needs a space
// before it.
bool isUnquotedCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '.' || c == '-' || c == '$' || c == ':' || c == '/';
}

class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    // Each round reads one entry, and the end of the text is accepted only between entries;
    // anywhere else it fails one of the checks below.
    ErrorOr<std::unordered_map<std::string, std::string>> run()
    {
        std::unordered_map<std::string, std::string> entries;
        while (true) {
            TRY(skipSpaceAndComments());
            if (atEnd())
                return entries;
            std::string key = TRY(token("a key"));
            TRY(skipSpaceAndComments());
            std::string value;
            if (peek() == ';') {
                // A key with no value stands for itself: "Cancel"; maps Cancel to Cancel.
                value = key;
            } else {
                if (peek() != '=')
                    return fail("expected \"=\" or \";\" after the key");
                ++m_position;
                TRY(skipSpaceAndComments());
                value = TRY(token("a value"));
                TRY(skipSpaceAndComments());
                if (peek() != ';')
                    return fail("expected \";\" after the value");
            }
            // Both branches arrive here with the semicolon as the current character.
            ++m_position;
            // A key that appears twice keeps its last value.
            entries[std::move(key)] = std::move(value);
        }
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    // Gives a NUL at the end so callers can compare without a bounds check; none of them looks for
    // a NUL, so the end simply fails to match.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }

    Error fail(const std::string& what) const
    {
        // Counts the newlines before the current position, so the first line is 1. An unclosed
        // quoted string is reported at the last line, where reading stopped.
        size_t line = 1;
        for (size_t i = 0; i < m_position && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        return Error::make(kStringsTableErrorDomain, 1, "Line " + std::to_string(line) + ": " + what);
    }

    ErrorOr<void> skipSpaceAndComments()
    {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_position;
            } else if (m_text.substr(m_position, 2) == "//") {
                size_t end = m_text.find('\n', m_position);
                m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_position, 2) == "/*") {
                size_t end = m_text.find("*/", m_position + 2);
                if (end == std::string_view::npos)
                    return fail("a comment is never closed");
                m_position = end + 2;
            } else {
                break;
            }
        }
        return {};
    }

    ErrorOr<std::string> token(const char* what)
    {
        if (peek() == '"')
            return quoted();
        size_t start = m_position;
        while (!atEnd() && isUnquotedCharacter(peek()))
            ++m_position;
        // A bare word can't be empty, but a quoted one can: "" is a valid key or value.
        if (m_position == start)
            return fail(std::string("expected ") + what);
        return std::string(m_text.substr(start, m_position - start));
    }

    ErrorOr<uint32_t> hexDigits(size_t count)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i, ++m_position) {
            char c = peek();
            int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'       ? c - 'a' + 10
                : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                             : -1;
            // The end of the text lands here too, since peek gives a NUL, so the position never
            // passes the end; the substr calls rely on that, as they throw beyond it.
            if (digit < 0)
                return fail("\\u needs four hexadecimal digits");
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    }

    // A \uXXXX escape, joining a UTF-16 surrogate pair written as two escapes.
    ErrorOr<uint32_t> unicodeEscape()
    {
        uint32_t code = TRY(hexDigits(4));
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_text.substr(m_position, 2) != "\\u" && m_text.substr(m_position, 2) != "\\U")
                return fail("a high surrogate must be followed by a low one");
            m_position += 2;
            uint32_t low = TRY(hexDigits(4));
            if (low < 0xDC00 || low > 0xDFFF)
                return fail("a high surrogate must be followed by a low one");
            return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code >= 0xDC00 && code <= 0xDFFF)
            return fail("a low surrogate without a high one");
        return code;
    }

    ErrorOr<std::string> quoted()
    {
        ++m_position; // opening quote
        std::string out;
        while (true) {
            if (atEnd())
                return fail("a quoted string is never closed");
            char c = m_text[m_position++];
            if (c == '"')
                return out;
            if (c != '\\') {
                // Bytes are copied as they are, raw line breaks included. Bytes of a multi-byte
                // UTF-8 character are all 0x80 or above, so none can be mistaken for a quote or a
                // backslash.
                out += c;
                continue;
            }
            if (atEnd())
                return fail("a quoted string is never closed");
            char escape = m_text[m_position++];
            switch (escape) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            case 'u':
            case 'U':
                appendCodePoint(out, TRY(unicodeEscape()));
                break;
            case '"':
            case '\\':
            case '\'':
                out += escape;
                break;
            default:
                // An unknown escape keeps its character, as the platform's reader does.
                out += escape;
                break;
            }
        }
    }

    std::string_view m_text;
    size_t m_position { 0 };
};

} // namespace

ErrorOr<StringsTable> StringsTable::parse(std::string_view contents)
{
    std::string text;
    // Only a UTF-16 byte order mark selects the conversion; text without one is taken as UTF-8.
    // The mark is passed along, because the name "UTF-16" alone doesn't give the byte order.
    if (contents.size() >= 2
        && ((contents[0] == '\xFF' && contents[1] == '\xFE') || (contents[0] == '\xFE' && contents[1] == '\xFF'))) {
        auto converted = TextEncoding::toUTF8(contents, "UTF-16");
        if (!converted)
            return Error::make(kStringsTableErrorDomain, 2, "The table is not valid UTF-16");
        text = std::move(*converted);
    } else {
        text = std::string(contents);
    }
    std::string_view view = text;
    // A leftover UTF-8 mark would otherwise be read as the start of the first key and refused.
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    if (!TextEncoding::isValidUTF8(view))
        return Error::make(kStringsTableErrorDomain, 2, "The table is not valid UTF-8");
    StringsTable table;
    table.m_entries = TRY(Parser(view).run());
    return table;
}

ErrorOr<StringsTable> StringsTable::load(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return Error::fromErrno(errno, path);
    // Checked before opening, since opening a pipe could block. Whatever isn't a regular file gets
    // EISDIR, not just folders.
    if (!S_ISREG(info.st_mode))
        return Error::fromErrno(EISDIR, path);
    if (static_cast<uint64_t>(info.st_size) > kMaxFileSize)
        return Error::fromErrno(EFBIG, path);
    std::ifstream file(path, std::ios::binary);
    // The stream isn't required to set errno, so EIO stands in when it is zero.
    if (!file)
        return Error::fromErrno(errno ? errno : EIO, path);
    std::string contents(static_cast<size_t>(info.st_size), '\0');
    file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // If the file shrank after the stat, this drops the unread zero bytes at the end.
    contents.resize(static_cast<size_t>(file.gcount()));
    auto table = parse(contents);
    if (table.isError()) {
        // The domain and code stay as parse set them; only the path is added.
        Error error = table.releaseError();
        error.userInfo[kLocalizedDescriptionKey] = path + ": " + error.localizedDescription();
        error.userInfo[kFilePathErrorKey] = path;
        return error;
    }
    return table;
}

// Returns a copy, and nullopt only for a missing key, so an empty value stays distinguishable.
std::optional<std::string> StringsTable::lookup(const std::string& key) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

} // namespace tov
