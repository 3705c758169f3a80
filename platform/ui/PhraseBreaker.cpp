#include "platform/ui/PhraseBreaker.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace tov {

namespace {

// The phrase rules ICU has: Japanese (ICU 72 and later).
constexpr const char* kPhraseLocale = "ja@lw=phrase";

// Set once the rules failed to load, so that no thread tries again.
std::atomic<bool> s_unavailable { false };

icu::BreakIterator* iteratorForThisThread()
{
    // Made on each thread rather than cloned: ICU 72's clone of a phrase iterator
    // forgets the phrase rules and breaks by word.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (iterator || s_unavailable)
        return iterator.get();
    UErrorCode status = U_ZERO_ERROR;
    iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale(kPhraseLocale), status));
    if (U_FAILURE(status)) {
        iterator.reset();
        if (!s_unavailable.exchange(true))
            logLine(std::string("PhraseBreaker: no phrase rules for Japanese: ") + u_errorName(status));
    }
    return iterator.get();
}

// Scripts whose words run together: a phrase that holds none of them keeps the
// generic breaks (a long Latin word may still break inside when nothing else fits).
bool isWrittenWithoutSpaces(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return U_SUCCESS(status) && (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA);
}

bool isAscii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

}

bool PhraseBreaker::breaksByPhrase(std::string_view language)
{
    return language == "ja" || language.starts_with("ja-") || language.starts_with("ja_");
}

std::vector<std::pair<size_t, size_t>> PhraseBreaker::unbreakableRanges(std::string_view text, std::string_view language)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    if (!breaksByPhrase(language) || isAscii(text))
        return ranges;
    auto* iterator = iteratorForThisThread();
    if (!iterator)
        return ranges;

    // The byte offset of each UTF-16 index, and whether each code point starting there
    // is of a script written without spaces.
    icu::UnicodeString unicode;
    std::vector<size_t> byteAt;
    std::vector<bool> unspaced;
    for (int32_t at = 0, length = static_cast<int32_t>(text.size()); at < length;) {
        const size_t start = static_cast<size_t>(at);
        UChar32 c = 0;
        U8_NEXT(text.data(), at, length, c);
        if (c < 0)
            c = 0xFFFD;
        const int32_t units = U16_LENGTH(c);
        for (int32_t unit = 0; unit < units; ++unit) {
            byteAt.push_back(start);
            unspaced.push_back(isWrittenWithoutSpaces(c));
        }
        unicode.append(c);
    }
    byteAt.push_back(text.size());

    iterator->setText(unicode);
    int32_t previous = iterator->first();
    for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; previous = next, next = iterator->next()) {
        bool keepWhole = false;
        int32_t characters = 0;
        for (int32_t unit = previous; unit < next; unit = unicode.moveIndex32(unit, 1)) {
            ++characters;
            keepWhole = keepWhole || unspaced[static_cast<size_t>(unit)];
        }
        if (keepWhole && characters > 1)
            ranges.emplace_back(byteAt[static_cast<size_t>(previous)], byteAt[static_cast<size_t>(next)]);
    }
    return ranges;
}

} // namespace tov
