#pragma once

// A compiled regular expression on a linear-time engine (RE2), so no pattern can
// take exponential time on a long or hostile input. The syntax is the familiar
// Perl-like one without back-references and look-around. Immutable after create();
// copies share the compiled program and any thread may match with it.

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace tov {

inline constexpr const char* kRegexErrorDomain = "TovRegexErrorDomain";

class Regex {
public:
    struct Options {
        bool caseInsensitive { false };
    };

    // An error (code 1) naming the fault when the pattern does not compile.
    static ErrorOr<Regex> create(std::string_view pattern, Options options);
    static ErrorOr<Regex> create(std::string_view pattern) { return create(pattern, Options {}); }

    int captureGroupCount() const;

    // Whether the pattern matches anywhere in text.
    bool matches(std::string_view text) const;
    // The first match: element 0 is the whole match, then one element per capture
    // group (empty for a group that took no part). nullopt when nothing matches.
    std::optional<std::vector<std::string>> firstMatch(std::string_view text) const;
    // The text of one group of the first match (0 = the whole match).
    std::optional<std::string> firstMatchGroup(std::string_view text, int group) const;
    // Every non-overlapping match replaced by rewrite, in which \0..\9 stand for the
    // groups and \\ for a backslash; an error when rewrite names a missing group.
    ErrorOr<std::string> replaceAll(std::string_view text, std::string_view rewrite) const;

private:
    explicit Regex(std::shared_ptr<const re2::RE2> program);

    std::shared_ptr<const re2::RE2> m_program;
};

} // namespace tov
