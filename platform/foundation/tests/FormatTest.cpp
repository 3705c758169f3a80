/*
 * Checks the run-time format checker, which takes a format string and a list of typed arguments
 * and returns either the text or an error. Standard conversions are compared with what snprintf
 * gives for the same arguments, while %@, which printf lacks, is compared with written-out text. A
 * third table pairs bad formats with the error code each must give, and the last test goes through
 * the variadic helper.
 */
#include "platform/foundation/Format.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using namespace tov;

namespace {

struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    std::string expected;
};

// The reference: the C library's printf with a literal format, type-checked by the compiler.
template <typename... Args>
std::string cPrintf(const char* format, Args... args)
{
    // snprintf cuts off what does not fit, so a new case must stay below 512 characters or its
    // expected text will be too short.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Uses the arguments twice, once as the checker's list and once for snprintf, so both sides format
// the same values. They should therefore have no side effects.
#define PRINTF_CASE(format, ...) \
    Case { format, { __VA_ARGS__ }, cPrintf(format, __VA_ARGS__) }

} // namespace

TEST(Format, FormatsGoodCasesExactlyAsPrintfWould)
{
    // A star takes its width or precision from the arguments before the value: 6, 42 gives "
    // 42" and 2, 3.14159 gives "3.14".
    const std::vector<Case> cases = {
        PRINTF_CASE("%d items", 42),
        PRINTF_CASE("%i|%5d|%-5d|%05d|%+d|% d", -7, 42, 42, -42, 3, 3),
        PRINTF_CASE("%ld and %lld", 9000000000L, -9000000000LL),
        PRINTF_CASE("%lu / %llu", 18446744073709551615UL, 0ULL),
        PRINTF_CASE("%zd:%zu", static_cast<ssize_t>(-5), static_cast<size_t>(5)),
        PRINTF_CASE("0:0%zd", static_cast<ssize_t>(9)),
        PRINTF_CASE("%u %o %#o %x %X %#x", 7u, 8u, 8u, 255u, 255u, 255u),
        PRINTF_CASE("%02x%02x%02x", 0x0au, 0xffu, 0u),
        PRINTF_CASE("%x", -1),
        PRINTF_CASE("%hhd %hhu %hd", 127, 255, -32768),
        PRINTF_CASE("%.1fKB %.2fGB %f", 1023.95, 2.5, 3.0),
        PRINTF_CASE("%4.2f %e %g %G %.3g", 0.5, 12345.678, 0.0001, 1e20, 3.14159),
        PRINTF_CASE("%08.3f|%-8.2f|%+.0f", -3.14159, 2.0, 2.5),
        PRINTF_CASE("%s and %.3s and %6s and %-6s|", "abc", "abcdef", "ab", "ab"),
        PRINTF_CASE("%c%c", 'o', 'k'),
        PRINTF_CASE("%*d|%-*d|%.*f", 6, 42, 4, 7, 2, 3.14159),
        PRINTF_CASE("%ld%%", 50L),
        PRINTF_CASE("100%% %s", "done"),
        PRINTF_CASE("%2$s %1$s", "world", "hello"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto result = Format::checked(c.format, c.arguments);
        ASSERT_FALSE(result.isError()) << result.error().toString();
        EXPECT_EQ(result.value(), c.expected);
    }
}

TEST(Format, ObjectConversionPrintsStringsAndNumbers)
{
    // %@ accepts strings and numbers alike. Its precision counts characters, not bytes: "héllo"
    // cut to 2 gives "hé", though é takes two bytes in UTF-8. A null C string prints as "(null)".
    const std::vector<Case> cases = {
        { "%@_%ld", { "clip", 3L }, "clip_3" },
        { "%@(%@)%@", { "Brimvale", "en", "2.4.1" }, "Brimvale(en)2.4.1" },
        { "%@ %@ %@", { 12, uint64_t(7), 0.1 }, "12 7 0.1" },
        { "[%5@][%-5@][%.2@]", { "ab", "ab", "héllo" }, "[   ab][ab   ][hé]" },
        { "%2$@ %1$@", { "a", "b" }, "b a" },
        { "%@", { static_cast<const char*>(nullptr) }, "(null)" },
        { "no conversions", {}, "no conversions" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto result = Format::checked(c.format, c.arguments);
        ASSERT_FALSE(result.isError()) << result.error().toString();
        EXPECT_EQ(result.value(), c.expected);
    }
}

TEST(Format, RejectsEveryMismatchWithAClearError)
{
    struct Bad {
        const char* format;
        std::vector<FormatArgument> arguments;
        FormatErrorCode code;
    };
    // Integers and floating-point values are not converted into each other, so %.1f refuses 3. An
    // argument that is never used is an error even when a later one is: "%2$@" leaves "a" unread.
    // Numbered and unnumbered conversions can't be mixed in either order. 3000000000 is refused
    // for %d because it exceeds the 32-bit maximum of 2147483647, and an oversized width is
    // refused whether written in the format or passed for a star.
    const std::vector<Bad> cases = {
        { "%d files", { "three" }, FormatErrorCode::TypeMismatch },
        { "%ld", { 2.5 }, FormatErrorCode::TypeMismatch },
        { "%.1f", { 3 }, FormatErrorCode::TypeMismatch },
        { "%s", { 3 }, FormatErrorCode::TypeMismatch },
        { "%*d", { "x", 3 }, FormatErrorCode::TypeMismatch },
        { "%@ and %@", { "one" }, FormatErrorCode::MissingArgument },
        { "%d", {}, FormatErrorCode::MissingArgument },
        { "%3$@", { "a", "b" }, FormatErrorCode::MissingArgument },
        { "%@", { "a", "b" }, FormatErrorCode::ExtraArgument },
        { "no conversions", { 1 }, FormatErrorCode::ExtraArgument },
        { "%2$@", { "a", "b" }, FormatErrorCode::ExtraArgument },
        { "%n", { 1 }, FormatErrorCode::UnknownConversion },
        { "%p", { 1 }, FormatErrorCode::UnknownConversion },
        { "%y", { 1 }, FormatErrorCode::UnknownConversion },
        { "%ls", { "a" }, FormatErrorCode::UnknownConversion },
        { "%Ld", { 1 }, FormatErrorCode::UnknownConversion },
        { "50%", {}, FormatErrorCode::UnknownConversion },
        { "%5", { 1 }, FormatErrorCode::UnknownConversion },
        { "%d", { 3000000000LL }, FormatErrorCode::OutOfRange },
        { "%hhu", { 256 }, FormatErrorCode::OutOfRange },
        { "%ld", { UINT64_MAX }, FormatErrorCode::OutOfRange },
        { "%u", { -3000000000LL }, FormatErrorCode::OutOfRange },
        { "%99999d", { 1 }, FormatErrorCode::OutOfRange },
        { "%.5000f", { 1.0 }, FormatErrorCode::OutOfRange },
        { "%*d", { 1000000, 1 }, FormatErrorCode::OutOfRange },
        { "%1$@ %@", { "a", "b" }, FormatErrorCode::BadPositional },
        { "%@ %2$@", { "a", "b" }, FormatErrorCode::BadPositional },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto result = Format::checked(c.format, c.arguments);
        // The message reads the value only when this check fails, which is exactly when there is a
        // value to read.
        ASSERT_TRUE(result.isError()) << "formatted as \"" << result.value() << "\"";
        EXPECT_EQ(result.error().domain, kFormatErrorDomain);
        EXPECT_EQ(result.error().code, static_cast<int64_t>(c.code)) << result.error().toString();
        // The description must quote the format, so that a logged error shows which string was
        // wrong.
        EXPECT_NE(result.error().localizedDescription().find(c.format), std::string::npos);
    }
}

TEST(Format, VariadicHelperTakesNativeArguments)
{
    std::string name = "movie";
    auto text = formatChecked("%@ is %.1f%% done (%zu of %d)", name, 12.25, size_t(3), 24);
    ASSERT_FALSE(text.isError()) << text.error().toString();
    // 12.25 is exact in binary and lies halfway between two results, so it rounds to the even
    // digit, giving 12.2 and not 12.3.
    EXPECT_EQ(text.value(), "movie is 12.2% done (3 of 24)");
    EXPECT_TRUE(formatChecked("%d", name).isError());
}
