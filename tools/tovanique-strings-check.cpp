// Reads one string table with the app's own parser and answers, for each key given on
// standard input, whether the table has it and whether its text accepts the arguments
// of the English text through the checked formatter (scripts/check_texts.py drives it).
//
//   tovanique-strings-check TABLE.strings < requests
// Each request line is KEY<TAB>ENGLISH, each answer line one of
//   missing
//   ok<TAB>TEXT
//   format<TAB>TEXT<TAB>MESSAGE     (the text refuses the English text's arguments)
// with tab, newline and backslash escaped as \t, \n and \\ both ways. A table that does
// not parse prints "unparsable<TAB>MESSAGE" and exits 2; bad usage exits 64.

#include "platform/foundation/Format.h"
#include "platform/foundation/StringsTable.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t'
                                                    : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Sample arguments of the types the English text's conversions take, in argument
// order (positional conversions place theirs by number). Widths and precisions given
// as "*" take an int of their own. nullopt when the English text is no format.
std::optional<std::vector<tov::FormatArgument>> argumentsFor(const std::string& english)
{
    std::map<int, tov::FormatArgument> byPosition;
    int next = 1;
    for (size_t i = 0; i < english.size(); ++i) {
        if (english[i] != '%')
            continue;
        size_t j = i + 1;
        if (j < english.size() && english[j] == '%') {
            i = j;
            continue;
        }
        std::optional<int> position;
        size_t digits = j;
        while (digits < english.size() && std::isdigit(static_cast<unsigned char>(english[digits])))
            ++digits;
        if (digits > j && digits < english.size() && english[digits] == '$') {
            position = std::stoi(english.substr(j, digits - j));
            j = digits + 1;
        }
        while (j < english.size() && std::string_view("-+ #0123456789.*").find(english[j]) != std::string_view::npos) {
            if (english[j] == '*')
                byPosition.emplace(next++, tov::FormatArgument(int64_t { 12 }));
            ++j;
        }
        while (j < english.size() && std::string_view("hlqjztL").find(english[j]) != std::string_view::npos)
            ++j;
        if (j >= english.size())
            return std::nullopt;
        const char conversion = english[j];
        const int index = position ? *position : next++;
        switch (conversion) {
        case 'd':
        case 'i':
        case 'c':
            byPosition.emplace(index, tov::FormatArgument(int64_t { 42 }));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            byPosition.emplace(index, tov::FormatArgument(uint64_t { 42 }));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            byPosition.emplace(index, tov::FormatArgument(2.5));
            break;
        case 's':
        case '@':
            byPosition.emplace(index, tov::FormatArgument(std::string("x")));
            break;
        default:
            return std::nullopt;
        }
        i = j;
    }
    if (byPosition.empty())
        return std::nullopt;
    std::vector<tov::FormatArgument> arguments;
    for (auto& [position, argument] : byPosition)
        arguments.push_back(argument);
    return arguments;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TABLE.strings < 'KEY<TAB>ENGLISH' lines\n", argv[0]);
        return 64;
    }
    auto table = tov::StringsTable::load(argv[1]);
    if (!table) {
        std::cout << "unparsable\t" << escape(table.error().toString()) << "\n";
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const size_t tab = line.find('\t');
        const std::string key = unescape(line.substr(0, tab));
        const std::string english = tab == std::string::npos ? key : unescape(line.substr(tab + 1));
        auto text = table->lookup(key);
        if (!text) {
            std::cout << "missing\n";
            continue;
        }
        // An English text without a conversion is never a format, so its translation
        // is shown as it is ("50%" included) and has nothing to accept.
        tov::ErrorOr<std::string> formatted = std::string();
        if (english.find('%') != std::string::npos)
            formatted = tov::Format::checked(*text, argumentsFor(english).value_or(std::vector<tov::FormatArgument> {}));
        if (formatted)
            std::cout << "ok\t" << escape(*text) << "\n";
        else
            std::cout << "format\t" << escape(*text) << "\t" << escape(formatted.error().toString()) << "\n";
    }
    return 0;
}
