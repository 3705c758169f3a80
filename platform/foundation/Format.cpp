#include "platform/foundation/Format.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace tov {

namespace {

// The size a directive asks for, with None meaning a plain int. It sets the range an integer is
// checked against, not how the value is passed to snprintf.
enum class Length { None,
    Char,
    Short,
    Long,
    LongLong,
    LongDouble };

// One parsed conversion directive, between its "%" and its conversion letter.
struct Spec {
    std::string_view text;
    std::string flags;
    std::optional<int> width;
    // Empty differs from zero: a precision of 0 cuts a %@ text to nothing, while no precision
    // keeps it whole.
    std::optional<int> precision;
    Length length { Length::None };
    char conversion { 0 };
};

Error formatError(FormatErrorCode code, std::string_view format, const std::string& detail)
{
    return Error::make(kFormatErrorDomain, static_cast<int64_t>(code),
        "Format \"" + std::string(format) + "\": " + detail);
}

// Renders one value with a conversion directive we built ourselves from
// checked parts; the outside format string never reaches printf.
template <typename T>
std::string printOne(const std::string& spec, T value)
{
    std::string out(64, '\0');
    int needed = std::snprintf(out.data(), out.size(), spec.c_str(), value);
    if (needed < 0)
        return {};
    // snprintf returns the full length without the NUL, so 63 characters fit in the 64 bytes,
    // while 64 were cut off and need a second pass with 65 bytes.
    if (static_cast<size_t>(needed) >= out.size()) {
        out.assign(static_cast<size_t>(needed) + 1, '\0');
        std::snprintf(out.data(), out.size(), spec.c_str(), value);
    }
    // Cut by the returned count and not at the first NUL, so a %c of 0 keeps its byte.
    out.resize(static_cast<size_t>(needed));
    return out;
}

// Puts a directive back together from its parsed parts, with a "*" already replaced by its number
// and the position left out: flags "-", width 8, precision 3, "ll" and 'd' give "%-8.3lld".
std::string cSpec(const Spec& spec, std::string_view lengthModifier, char conversion, bool withPrecision = true)
{
    std::string out = "%" + spec.flags;
    if (spec.width)
        out += std::to_string(*spec.width);
    if (withPrecision && spec.precision)
        out += "." + std::to_string(*spec.precision);
    out += lengthModifier;
    out += conversion;
    return out;
}

int integerBits(Length length)
{
    switch (length) {
    case Length::Char:
        return 8;
    case Length::Short:
        return 16;
    case Length::None:
        return 32;
    default:
        return 64;
    }
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once.
size_t codePointCount(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// The longest prefix of text holding at most limit code points.
std::string_view codePointPrefix(std::string_view text, size_t limit)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cut falls on the first byte of the code point after the limit, so no sequence is
        // split: with limit 2, "añb" stops at the b and gives 3 bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == limit)
            return text.substr(0, i);
    }
    return text;
}

std::string objectDescription(const FormatArgument& argument)
{
    const auto& value = argument.value();
    if (auto* text = std::get_if<std::string>(&value))
        return *text;
    if (auto* number = std::get_if<int64_t>(&value))
        return std::to_string(*number);
    if (auto* number = std::get_if<uint64_t>(&value))
        return std::to_string(*number);
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double: 0.1 gives 0.1 and 2.0 gives 2.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, result.ptr);
}

// Serves a single run: the argument counter, the used marks and the two mode flags carry over
// between directives and are not reset. It views the format and arguments without copying them, so
// both must outlive it.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArgument> arguments)
        : m_format(format)
        , m_arguments(arguments)
        , m_used(arguments.size(), false)
    {
    }

    ErrorOr<std::string> run()
    {
        std::string out;
        size_t i = 0;
        while (i < m_format.size()) {
            size_t percent = m_format.find('%', i);
            if (percent == std::string_view::npos) {
                out.append(m_format.substr(i));
                break;
            }
            out.append(m_format.substr(i, percent - i));
            // Only a bare %% is a percent sign; %5% goes on to conversion() and is refused as
            // unknown.
            if (percent + 1 < m_format.size() && m_format[percent + 1] == '%') {
                out += '%';
                i = percent + 2;
                continue;
            }
            i = percent;
            auto piece = TRY(conversion(i));
            out += piece;
        }
        // Checked last, since with positions a later directive may still use an earlier argument.
        // Arguments read for a "*" count as used too.
        for (size_t index = 0; index < m_used.size(); ++index) {
            if (!m_used[index])
                return formatError(FormatErrorCode::ExtraArgument, m_format,
                    "argument " + std::to_string(index + 1) + " is never used");
        }
        return out;
    }

private:
    // Reads "123$" at i when present; the number is a 1-based argument position.
    std::optional<size_t> position(size_t& i)
    {
        // Works on a copy of the index so that i stays put when no "$" follows: in "%5d" the 5 is
        // then read again as a width. A leading 0 is left alone because it is a flag.
        size_t j = i;
        if (j >= m_format.size() || m_format[j] < '1' || m_format[j] > '9')
            return std::nullopt;
        size_t value = 0;
        // The bound keeps value from overflowing; a seventh digit stays unread and so fails the
        // "$" test below.
        while (j < m_format.size() && m_format[j] >= '0' && m_format[j] <= '9' && value < 100000)
            value = value * 10 + static_cast<size_t>(m_format[j++] - '0');
        if (j >= m_format.size() || m_format[j] != '$')
            return std::nullopt;
        i = j + 1;
        return value;
    }

    std::optional<int> number(size_t& i)
    {
        if (i >= m_format.size() || m_format[i] < '0' || m_format[i] > '9')
            return std::nullopt;
        int value = 0;
        while (i < m_format.size() && m_format[i] >= '0' && m_format[i] <= '9') {
            // Past the limit the value stops growing while its digits are still skipped, so
            // conversion() sees a number that is too large and refuses it.
            if (value <= Format::kMaxWidth)
                value = value * 10 + (m_format[i] - '0');
            ++i;
        }
        return value;
    }

    // Resolves one argument, by position or as the next in sequence. The first call fixes the
    // style for the whole format, and the other style is an error from then on; a position may be
    // used again, as in "%1$d %1$x".
    ErrorOr<const FormatArgument*> take(std::optional<size_t> position, std::string_view spec)
    {
        size_t index;
        if (position) {
            if (m_sequential)
                return formatError(FormatErrorCode::BadPositional, m_format,
                    "\"" + std::string(spec) + "\" mixes positional and sequential arguments");
            m_positional = true;
            // Cannot wrap below zero, because position() accepts no number that starts with 0.
            index = *position - 1;
        } else {
            if (m_positional)
                return formatError(FormatErrorCode::BadPositional, m_format,
                    "\"" + std::string(spec) + "\" mixes positional and sequential arguments");
            m_sequential = true;
            // Width, precision and value draw on the same counter in reading order, so "%*d" takes
            // argument 1 as the width and argument 2 as the value.
            index = m_next++;
        }
        if (index >= m_arguments.size())
            return formatError(FormatErrorCode::MissingArgument, m_format,
                "\"" + std::string(spec) + "\" needs argument " + std::to_string(index + 1) + " but only "
                    + std::to_string(m_arguments.size()) + " were given");
        m_used[index] = true;
        return &m_arguments[index];
    }

    Error mismatch(const Spec& spec, const FormatArgument& argument, const char* needed)
    {
        return formatError(FormatErrorCode::TypeMismatch, m_format,
            "\"" + std::string(spec.text) + "\" needs " + needed + " but got " + argument.typeName());
    }

    Error outOfRange(const Spec& spec)
    {
        return formatError(FormatErrorCode::OutOfRange, m_format,
            "the argument of \"" + std::string(spec.text) + "\" does not fit its type");
    }

    // A "*" width or precision: an integer argument, bounded like a written one.
    ErrorOr<int> starValue(size_t& i, std::string_view specSoFar)
    {
        // A position may follow the star: "%2$*1$d" prints argument 2 in the width given by
        // argument 1.
        auto argument = TRY(take(position(i), specSoFar));
        int64_t value;
        if (auto* number = std::get_if<int64_t>(&argument->value()))
            value = *number;
        else if (auto* number = std::get_if<uint64_t>(&argument->value()); number && *number <= 1u << 20)
            value = static_cast<int64_t>(*number);
        else
            return formatError(FormatErrorCode::TypeMismatch, m_format,
                "\"" + std::string(specSoFar) + "\" needs an integer for \"*\" but got " + argument->typeName());
        if (value > Format::kMaxWidth || value < -Format::kMaxWidth)
            return formatError(FormatErrorCode::OutOfRange, m_format,
                "\"" + std::string(specSoFar) + "\" asks for a width or precision above "
                    + std::to_string(Format::kMaxWidth));
        return static_cast<int>(value);
    }

    ErrorOr<std::string> conversion(size_t& i)
    {
        size_t start = i++;
        // Quotes the directive through the character at i, for errors raised before spec.text is
        // set; min() keeps it inside the format.
        auto sofar = [&] { return m_format.substr(start, std::min(i + 1, m_format.size()) - start); };
        Spec spec;
        auto argumentPosition = position(i);
        while (i < m_format.size() && std::string_view("-+ #0").find(m_format[i]) != std::string_view::npos)
            spec.flags += m_format[i++];
        if (i < m_format.size() && m_format[i] == '*') {
            ++i;
            int width = TRY(starValue(i, sofar()));
            // As in C, a negative "*" width means left-aligned: -6 becomes the flag '-' and width
            // 6.
            if (width < 0) {
                spec.flags += '-';
                width = -width;
            }
            spec.width = width;
        } else {
            spec.width = number(i);
        }
        if (i < m_format.size() && m_format[i] == '.') {
            ++i;
            if (i < m_format.size() && m_format[i] == '*') {
                ++i;
                int precision = TRY(starValue(i, sofar()));
                // A negative "*" precision counts as none given, also as in C.
                if (precision >= 0)
                    spec.precision = precision;
            } else {
                spec.precision = number(i).value_or(0);
            }
        }
        // Catches the written numbers, since starValue() has already bounded the others. It must
        // come before rendering, where width and precision decide how much memory the text takes.
        if ((spec.width && *spec.width > Format::kMaxWidth) || (spec.precision && *spec.precision > Format::kMaxWidth))
            return formatError(FormatErrorCode::OutOfRange, m_format,
                "\"" + std::string(sofar()) + "\" asks for a width or precision above "
                    + std::to_string(Format::kMaxWidth));
        spec.length = lengthModifier(i);
        // Reached when the format ends early, as in "50%" or "%-5l"; the read below would
        // otherwise go past the end.
        if (i >= m_format.size())
            return formatError(FormatErrorCode::UnknownConversion, m_format,
                "\"" + std::string(m_format.substr(start)) + "\" is an incomplete conversion");
        spec.conversion = m_format[i++];
        spec.text = m_format.substr(start, i - start);
        return render(spec, argumentPosition);
    }

    Length lengthModifier(size_t& i)
    {
        // Yields NUL past the end, so looking ahead for the second letter of hh or ll needs no
        // bounds check.
        auto at = [&](size_t k) { return k < m_format.size() ? m_format[k] : '\0'; };
        switch (at(i)) {
        case 'h':
            if (at(i + 1) == 'h') {
                i += 2;
                return Length::Char;
            }
            ++i;
            return Length::Short;
        case 'l':
            if (at(i + 1) == 'l') {
                i += 2;
                return Length::LongLong;
            }
            ++i;
            return Length::Long;
        case 'q':
        case 'j':
        case 'z':
        case 't':
            ++i;
            return Length::LongLong;
        case 'L':
            ++i;
            return Length::LongDouble;
        default:
            return Length::None;
        }
    }

    // Tests the length modifier before taking the argument, so an unsupported directive is
    // reported as such even when its argument is missing.
    ErrorOr<std::string> render(const Spec& spec, std::optional<size_t> argumentPosition)
    {
        auto unknown = [&] {
            return formatError(FormatErrorCode::UnknownConversion, m_format,
                "\"" + std::string(spec.text) + "\" is not a supported conversion");
        };
        switch (spec.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            if (spec.length == Length::LongDouble)
                return unknown();
            auto argument = TRY(take(argumentPosition, spec.text));
            return renderInteger(spec, *argument);
        }
        case 'c': {
            if (spec.length != Length::None)
                return unknown();
            auto argument = TRY(take(argumentPosition, spec.text));
            return renderCharacter(spec, *argument);
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            if (spec.length != Length::None && spec.length != Length::Long && spec.length != Length::LongDouble)
                return unknown();
            auto argument = TRY(take(argumentPosition, spec.text));
            auto* value = std::get_if<double>(&argument->value());
            if (!value)
                return mismatch(spec, *argument, "a double");
            // The modifier is dropped: l changes nothing for a double, and L would make snprintf
            // expect a long double where a double is passed.
            return printOne(cSpec(spec, "", spec.conversion), *value);
        }
        case 's': {
            if (spec.length != Length::None)
                return unknown();
            auto argument = TRY(take(argumentPosition, spec.text));
            auto* value = std::get_if<std::string>(&argument->value());
            if (!value)
                return mismatch(spec, *argument, "a string");
            return printOne(cSpec(spec, "", 's'), value->c_str());
        }
        case '@': {
            if (spec.length != Length::None)
                return unknown();
            auto argument = TRY(take(argumentPosition, spec.text));
            return renderObject(spec, *argument);
        }
        default:
            // Includes %n (writes memory), %p and the wide conversions.
            return unknown();
        }
    }

    // Checks the number against the width the directive names, then prints it as long long
    // whatever that width was, so the "ll" and the casts must stay together.
    ErrorOr<std::string> renderInteger(const Spec& spec, const FormatArgument& argument)
    {
        const int bits = integerBits(spec.length);
        const auto& value = argument.value();
        if (!std::holds_alternative<int64_t>(value) && !std::holds_alternative<uint64_t>(value))
            return mismatch(spec, argument, "an integer");
        const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
        if (isSigned) {
            int64_t number;
            if (auto* u = std::get_if<uint64_t>(&value)) {
                // Refused before the cast, which would turn such a value negative.
                if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                    return outOfRange(spec);
                number = static_cast<int64_t>(*u);
            } else {
                number = std::get<int64_t>(value);
            }
            if (bits < 64) {
                // For hh, bits is 8 and limit is 128, so -128 to 127 pass.
                const int64_t limit = int64_t(1) << (bits - 1);
                if (number < -limit || number >= limit)
                    return outOfRange(spec);
            }
            return printOne(cSpec(spec, "ll", spec.conversion), static_cast<long long>(number));
        }
        // Shifting a 64-bit one by 64 is undefined, hence the separate case; 16 bits give 0xFFFF.
        const uint64_t mask = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
        uint64_t number;
        if (auto* s = std::get_if<int64_t>(&value)) {
            // A negative signed value prints as its two's complement in the
            // conversion's width, as printf("%x", -1) does.
            if (bits < 64 && *s < -(int64_t(1) << (bits - 1)))
                return outOfRange(spec);
            number = static_cast<uint64_t>(*s);
            // The conversion to 64 bits has set the upper bits, and masking turns -1 under %hx
            // into ffff. A positive number is not masked, so the test below still refuses one that
            // is too large.
            if (*s < 0)
                number &= mask;
        } else {
            number = std::get<uint64_t>(value);
        }
        if (number > mask)
            return outOfRange(spec);
        return printOne(cSpec(spec, "ll", spec.conversion), static_cast<unsigned long long>(number));
    }

    ErrorOr<std::string> renderCharacter(const Spec& spec, const FormatArgument& argument)
    {
        int64_t number;
        if (auto* s = std::get_if<int64_t>(&argument.value()))
            number = *s;
        else if (auto* u = std::get_if<uint64_t>(&argument.value()); u && *u <= 255)
            number = static_cast<int64_t>(*u);
        else
            return mismatch(spec, argument, "a character code");
        // Both readings of a byte are accepted, signed and unsigned, so -1 and 255 print the same
        // byte.
        if (number < -128 || number > 255)
            return outOfRange(spec);
        return printOne(cSpec(spec, "", 'c', false), static_cast<int>(static_cast<unsigned char>(number)));
    }

    std::string renderObject(const Spec& spec, const FormatArgument& argument)
    {
        std::string text = objectDescription(argument);
        // Cut first and pad after, so the width applies to the shortened text: "%5.2@" of "abc"
        // gives three spaces and "ab". Both count code points, where %s counts bytes.
        if (spec.precision)
            text = std::string(codePointPrefix(text, static_cast<size_t>(*spec.precision)));
        size_t length = codePointCount(text);
        if (spec.width && length < static_cast<size_t>(*spec.width)) {
            std::string padding(static_cast<size_t>(*spec.width) - length, ' ');
            // Of the flags only '-' has an effect here; the padding is spaces even with '0'.
            text = spec.flags.find('-') != std::string::npos ? text + padding : padding + text;
        }
        return text;
    }

    std::string_view m_format;
    std::span<const FormatArgument> m_arguments;
    std::vector<bool> m_used;
    size_t m_next { 0 };
    bool m_positional { false };
    bool m_sequential { false };
};

} // namespace

ErrorOr<std::string> Format::checked(std::string_view format, std::span<const FormatArgument> arguments)
{
    return Formatter(format, arguments).run();
}

} // namespace tov
