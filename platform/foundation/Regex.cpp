/*
 * Compiles a pattern once and answers match, capture and replace queries against the shared
 * result. A failed compile ends in create(), so the query methods hold a program that compiled.
 * firstMatchGroup() builds on firstMatch(), which sizes its result from captureGroupCount().
 */
#include "platform/foundation/Regex.h"

#include <re2/re2.h>

namespace tov {

Regex::Regex(std::shared_ptr<const re2::RE2> program)
    : m_program(std::move(program))
{
}

ErrorOr<Regex> Regex::create(std::string_view pattern, Options options)
{
    RE2::Options settings;
    // RE2 would otherwise log a bad pattern itself; the fault goes into the returned error
    // instead.
    settings.set_log_errors(false);
    settings.set_case_sensitive(!options.caseInsensitive);
    auto program = std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), settings);
    if (!program->ok())
        return Error::make(kRegexErrorDomain, 1,
            "The pattern \"" + std::string(pattern) + "\" is not valid: " + program->error());
    return Regex(std::move(program));
}

int Regex::captureGroupCount() const
{
    return m_program->NumberOfCapturingGroups();
}

bool Regex::matches(std::string_view text) const
{
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *m_program);
}

std::optional<std::vector<std::string>> Regex::firstMatch(std::string_view text) const
{
    // One more than the groups, for the whole match at index 0. With "(a)|(b)" on "xb" the count
    // is 3 and the result is "b", "", "b".
    const int count = captureGroupCount() + 1;
    std::vector<re2::StringPiece> groups(static_cast<size_t>(count));
    if (!m_program->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED, groups.data(), count))
        return std::nullopt;
    std::vector<std::string> out;
    out.reserve(groups.size());
    for (const auto& group : groups)
        out.emplace_back(group.data() ? std::string(group.data(), group.size()) : std::string());
    return out;
}

std::optional<std::string> Regex::firstMatchGroup(std::string_view text, int group) const
{
    // Checked before matching, so the index below stays inside the vector, which holds
    // captureGroupCount() + 1 elements.
    if (group < 0 || group > captureGroupCount())
        return std::nullopt;
    auto groups = firstMatch(text);
    if (!groups)
        return std::nullopt;
    return (*groups)[static_cast<size_t>(group)];
}

ErrorOr<std::string> Regex::replaceAll(std::string_view text, std::string_view rewrite) const
{
    std::string problem;
    re2::StringPiece rewritePiece(rewrite.data(), rewrite.size());
    // Checked up front, so a bad rewrite is reported even when text has no match.
    if (!m_program->CheckRewriteString(rewritePiece, &problem))
        return Error::make(kRegexErrorDomain, 2, "The replacement \"" + std::string(rewrite) + "\" is not valid: " + problem);
    std::string out(text);
    RE2::GlobalReplace(&out, *m_program, rewritePiece);
    return out;
}

} // namespace tov
