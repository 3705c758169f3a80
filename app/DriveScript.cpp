/*
 * Turns a drive script's text into a list of steps and a list of problems. Each line is checked
 * for printable text, split into tokens, matched by its first word to a step kind, and its
 * remaining tokens are then consumed strictly in order to fill the step. A mistake anywhere in
 * that path throws and is caught for that line alone, so one parse reports the first problem of
 * each bad line and still keeps the steps of the good ones. Whether a token was quoted travels
 * with it, because several steps choose their form by it.
 */
#include "app/DriveScript.h"

#include "platform/foundation/TextEncoding.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace {

// The quotes and escapes are already removed from the text, so the flag is the only thing that
// tells "10,20" as a label from 10,20 as a point.
struct Token {
    std::string text;
    bool quoted { false };
};

// Thrown inside one line's parse only; parse() turns it into the line's problem.
struct LineError {
    // Carries no line number; parse() adds it when it catches the error.
    std::string message;
};

// Newline is absent because parse() has already split on it. Carriage return counts as space, so
// files with CRLF line ends parse the same.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string shown(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Splits a line into words and quoted texts; a word starting with # ends the line.
std::vector<Token> tokenize(std::string_view line)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        // A # matters only where a token would start: a#b stays one word, and a # inside quotes is
        // plain text.
        if (i == line.size() || line[i] == '#')
            return tokens;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the line's last character has nothing to escape, and reading
                    // on would run past the end.
                    if (i == line.size())
                        throw LineError { "missing closing quote" };
                    const char escaped = line[i++];
                    if (escaped != '"' && escaped != '\\')
                        throw LineError { "unknown escape \"\\" + std::string(1, escaped) + "\" (only \\\" and \\\\)" };
                    token.text += escaped;
                    continue;
                }
                token.text += c;
            }
            if (!closed)
                throw LineError { "missing closing quote" };
            // Both "a"b and "a"#note are refused here; a space must follow the closing quote, even
            // before a comment.
            if (i < line.size() && !isSpace(line[i]))
                throw LineError { "text right after the closing quote of " + shown(token.text) };
        } else {
            const size_t start = i;
            while (i < line.size() && !isSpace(line[i])) {
                // A quote inside a bare word, as in ab"c, is an error rather than part of the
                // word, so a forgotten space or opening quote can't change the step's meaning.
                if (line[i] == '"')
                    throw LineError { "missing opening quote before " + shown(line.substr(start)) };
                ++i;
            }
            token.text = line.substr(start, i - start);
        }
        tokens.push_back(std::move(token));
    }
}

// Reads the arguments after the step's name, in order.
class Arguments {
public:
    Arguments(const std::string& step, std::vector<Token> tokens)
        : m_step(step)
        , m_tokens(std::move(tokens))
    {
    }

    bool hasMore() const { return m_next < m_tokens.size(); }
    // Looks at the next token without consuming it, null at the end. The pointer stays valid as
    // long as this object, since the tokens don't change after construction.
    const Token* peek() const { return hasMore() ? &m_tokens[m_next] : nullptr; }

    std::string text(const char* what)
    {
        const Token& token = take(what);
        if (!token.quoted)
            throw LineError { m_step + " needs " + what + " in double quotes, not " + token.text };
        if (token.text.empty())
            throw LineError { m_step + " needs a non-empty " + what };
        return token.text;
    }

    // Accepts a bare word or a quoted text; the quotes are needed for a path with spaces or one
    // starting with #. Only "" can be empty here, as a bare word has at least one character.
    std::string path()
    {
        const Token& token = take("PATH");
        if (token.text.empty())
            throw LineError { m_step + " needs a non-empty PATH" };
        return token.text;
    }

    std::string word(const char* what)
    {
        const Token& token = take(what);
        if (token.quoted)
            throw LineError { m_step + " needs " + what + " without quotes, not " + shown(token.text) };
        return token.text;
    }

    double number(const char* what) { return parseNumber(word(what), what); }

    // Seconds, distances: zero or more, or more than zero.
    double amount(const char* what, bool zeroAllowed)
    {
        const double value = number(what);
        if (value < 0 || (!zeroAllowed && value == 0))
            throw LineError { m_step + " needs " + what + (zeroAllowed ? " of 0 or more" : " above 0") };
        return value;
    }

    int count(const char* what)
    {
        const std::string token = word(what);
        int value = 0;
        // The whole token must be consumed, so 3x and 3.0 fail, as does +3, which from_chars
        // doesn't accept. A value too large for int comes back as an error as well.
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size() || value < 1)
            throw LineError { "bad number " + shown(token) + " for " + what + " (a whole number from 1)" };
        return value;
    }

    tov::Point point(const char* what)
    {
        const std::string token = word(what);
        const size_t comma = token.find(',');
        if (comma == std::string::npos)
            throw LineError { "bad point " + shown(token) + " for " + what + " (X,Y in points)" };
        // Splits at the first comma only: 10,20,30 leaves "20,30" as the second number, which
        // fails. A space after the comma fails too, because 10, is then a token of its own with an
        // empty second half.
        return { parseNumber(token.substr(0, comma), what), parseNumber(token.substr(comma + 1), what) };
    }

    // A drag's offset from a view: DX,DY, each in points or, ending in %, in percent.
    void offset(DriveStep& step)
    {
        const std::string token = word("DX,DY");
        const size_t comma = token.find(',');
        if (comma == std::string::npos)
            throw LineError { "bad offset " + shown(token) + " for DX,DY (in points, or in percent ending in %)" };
        // Strips the % and records it for its own axis, leaving the number unscaled: 50%,-20 gives
        // x 50 with toXPercent set and y -20 in points. A lone % leaves an empty number, which is
        // refused.
        auto part = [&](std::string part, bool& percent) {
            percent = !part.empty() && part.back() == '%';
            if (percent)
                part.pop_back();
            return parseNumber(part, "DX,DY");
        };
        step.to = { part(token.substr(0, comma), step.toXPercent), part(token.substr(comma + 1), step.toYPercent) };
    }

    void finish() const
    {
        if (hasMore())
            throw LineError { "too many arguments for " + m_step + ": " + m_tokens[m_next].text };
    }

private:
    // Consumes the next token, or fails naming what was expected. The reference points into
    // m_tokens, so it must not outlive this object.
    const Token& take(const char* what)
    {
        if (!hasMore())
            throw LineError { m_step + " needs " + what };
        return m_tokens[m_next++];
    }

    static double parseNumber(const std::string& token, const char* what)
    {
        double value = 0;
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // from_chars also reads "inf" and "nan", hence the check for a finite value. It ignores
        // the locale, so the decimal separator is a point on every machine.
        if (token.empty() || error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
            throw LineError { "bad number " + shown(token) + " for " + what };
        return value;
    }

    std::string m_step;
    std::vector<Token> m_tokens;
    size_t m_next { 0 };
};

using Kind = DriveStep::Kind;

// Expects step.kind to be set from the step's name and may change it, as tap does for a point.
// Optional arguments come last and leave the step's default when absent, unless a default is
// assigned here.
void parseArguments(DriveStep& step, Arguments& args)
{
    switch (step.kind) {
    case Kind::TapText:
        // "tap" takes a text or a point; the quotes tell which.
        if (const Token* next = args.peek(); !next || next->quoted) {
            // With no argument at all this branch is taken too, so that text() reports what is
            // missing and names both forms.
            step.text = args.text("\"TEXT\" or X,Y");
            if (args.hasMore())
                step.index = args.count("N");
        } else if (next->text.find(',') == std::string::npos) {
            throw LineError { "tap needs \"TEXT\" in double quotes or X,Y, not " + next->text };
        } else {
            // The only way a step becomes a TapPoint, since that kind has no name of its own in
            // stepNames().
            step.kind = Kind::TapPoint;
            step.point = args.point("\"TEXT\" or X,Y");
        }
        break;
    case Kind::TapBar: {
        const std::string side = args.word("left or right");
        if (side != "left" && side != "right")
            throw LineError { "tap-bar needs left or right, not " + side };
        step.right = side == "right";
        if (args.hasMore())
            step.index = args.count("N");
        break;
    }
    case Kind::TapCell:
        step.index = args.count("N");
        break;
    case Kind::TapNear:
    case Kind::LongPressNear:
        step.text = args.text("\"TEXT\"");
        if (args.hasMore())
            step.index = args.count("N");
        break;
    case Kind::LongPress:
    case Kind::Type:
    case Kind::Expect:
        step.text = args.text("\"TEXT\"");
        break;
    case Kind::Wait:
    case Kind::WaitGone:
    case Kind::WaitEnabled:
        step.text = args.text("\"TEXT\"");
        // Zero is allowed for a wait, whereas a drag's duration must be above zero.
        step.seconds = args.hasMore() ? args.amount("SECONDS", true) : DriveStep::kDefaultWaitSeconds;
        break;
    case Kind::Advance:
        step.seconds = args.amount("SECONDS", true);
        break;
    case Kind::Drag:
        // "drag" starts at a point or at a view, which the quotes tell; from a view it
        // moves by an offset.
        if (const Token* next = args.peek(); next && next->quoted) {
            step.text = args.text("\"TEXT\" or X1,Y1");
            // For example, drag "Map" 50%,-20 0.5 starts at the view and moves by the offset over
            // half a second. A missing first argument goes to the other branch, where point()
            // reports it.
            args.offset(step);
        } else {
            step.point = args.point("X1,Y1");
            step.to = args.point("X2,Y2");
        }
        step.seconds = args.hasMore() ? args.amount("SECONDS", false) : DriveStep::kDefaultDragSeconds;
        break;
    case Kind::Pinch:
        step.point = args.point("X,Y");
        step.fromDistance = args.amount("FROM", false);
        step.toDistance = args.amount("TO", false);
        break;
    case Kind::Screenshot:
    case Kind::Dump:
        step.text = args.path();
        break;
    // TapPoint never arrives from a script line and is listed to keep the switch complete. The
    // other two take no arguments, so finish() below refuses whatever follows their names.
    case Kind::TapPoint:
    case Kind::Audit:
    case Kind::ClearText:
        break;
    }
    args.finish();
}

const std::map<std::string, Kind, std::less<>>& stepNames()
{
    // Built once, on the first call. A new step needs an entry here and a case in
    // parseArguments().
    static const std::map<std::string, Kind, std::less<>> names {
        { "tap", Kind::TapText },
        { "tap-near", Kind::TapNear },
        { "long-press-near", Kind::LongPressNear },
        { "tap-bar", Kind::TapBar },
        { "tap-cell", Kind::TapCell },
        { "long-press", Kind::LongPress },
        { "drag", Kind::Drag },
        { "pinch", Kind::Pinch },
        { "type", Kind::Type },
        { "clear-text", Kind::ClearText },
        { "wait", Kind::Wait },
        { "wait-gone", Kind::WaitGone },
        { "wait-enabled", Kind::WaitEnabled },
        { "advance", Kind::Advance },
        { "expect", Kind::Expect },
        { "screenshot", Kind::Screenshot },
        { "dump", Kind::Dump },
        { "audit", Kind::Audit },
    };
    return names;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lines are printed back as steps run and in reports, so a script holds only text a
// terminal shows as it is: no control characters but tabs, and UTF-8.
void checkInert(std::string_view line)
{
    // Trimming first lets the carriage return of a CRLF line pass, while one in the middle of a
    // line is refused. The cast matters where char is signed: bytes of UTF-8 text above 0x7F would
    // otherwise be negative and count as control characters.
    for (char c : trimmed(line)) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            throw LineError { "a control character in the line" };
    }
    if (!tov::TextEncoding::isValidUTF8(line))
        throw LineError { "the line is not UTF-8 text" };
}

// The step on one line, or none for a blank or comment line.
std::optional<DriveStep> parseLine(std::string_view line, int number)
{
    // Runs before anything else because later errors quote parts of the line. It therefore applies
    // to comment lines as well.
    checkInert(line);
    std::vector<Token> tokens = tokenize(line);
    if (tokens.empty())
        return std::nullopt;
    const Token& first = tokens.front();
    auto named = stepNames().find(first.text);
    // A quoted name is refused even when it matches, so "tap" in quotes is an unknown step.
    if (first.quoted || named == stepNames().end())
        throw LineError { "unknown step " + shown(first.text) };
    DriveStep step;
    step.kind = named->second;
    step.line = number;
    // Keeps the line as written, including quotes and any trailing comment.
    step.source = trimmed(line);
    Arguments args(first.text, std::vector<Token>(tokens.begin() + 1, tokens.end()));
    parseArguments(step, args);
    return step;
}

}

DriveScript DriveScript::parse(std::string_view text)
{
    DriveScript script;
    int number = 0;
    // The <= gives text after the last newline its own pass even when it is empty: "a\n" has size
    // 2, so start reaches 2, a blank second line is read, and start becomes 3, which ends the
    // loop. Empty text makes one pass and yields no step.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Counts blank and comment lines too, so the numbers match those in an editor.
        ++number;
        try {
            if (auto step = parseLine(text.substr(start, end - start), number))
                script.m_steps.push_back(std::move(*step));
        } catch (const LineError& error) {
            script.m_problems.push_back({ number, error.message });
        }
        start = end + 1;
    }
    return script;
}
