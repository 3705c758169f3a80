#pragma once

// Where a line may break in a language written without spaces between words. The
// generic rule lets Japanese break after almost any character, so a label wraps in
// the middle of a word ("ファイルサ" / "イズ"); Japanese readers expect lines to end
// between phrases, as a phone's labels do. ICU's phrase-based line breaking
// ("ja@lw=phrase") finds the phrases; the text layout keeps each one whole. Other
// languages keep their generic breaks. Any thread: each thread uses an iterator of
// its own.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tov {

class PhraseBreaker {
public:
    // Byte ranges [first, second) of the UTF-8 text inside which no line may break,
    // for the text written in language ("ja", "ja-JP"...): the phrases longer than one
    // character. Empty for a language without phrase rules, for text without such
    // phrases, or when the rules cannot be loaded.
    static std::vector<std::pair<size_t, size_t>> unbreakableRanges(std::string_view text, std::string_view language);

    // Whether the language has phrase rules.
    static bool breaksByPhrase(std::string_view language);
};

} // namespace tov
