#pragma once

// The checked printf-style formatter. Format strings may come from string tables,
// so every conversion is checked against the typed argument list: a wrong type, a
// missing or extra argument, an unknown conversion or a value that does not fit the
// conversion's integer type is an error, never undefined behaviour. Stateless; any thread.
//
// Supported: %d %i %u %o %x %X %c %s %@ %f %F %e %E %g %G %a %A and %%, the flags
// "-+ #0", a width and a precision (digits or "*", at most kMaxWidth), the length
// modifiers hh h l ll q j z t L, and positional arguments ("%2$@ %1$d"; then every
// conversion must be positional and every argument used). %@ prints a string as it
// is and a number in decimal (doubles in their shortest exact form); its width and
// precision count code points. Everything else prints exactly as printf would.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/FormatArgument.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tov {

inline constexpr const char* kFormatErrorDomain = "TovFormatErrorDomain";

enum class FormatErrorCode {
    UnknownConversion = 1,
    MissingArgument = 2,
    ExtraArgument = 3,
    TypeMismatch = 4,
    OutOfRange = 5,
    BadPositional = 6,
};

class Format {
public:
    // The largest width or precision accepted; a table cannot make us print megabytes.
    static constexpr int kMaxWidth = 1024;

    static ErrorOr<std::string> checked(std::string_view format, std::span<const FormatArgument> arguments);
};

// formatChecked("%@ (%ld)", name, count) → the text, or an error naming the fault.
template <typename... Args>
ErrorOr<std::string> formatChecked(std::string_view format, Args&&... args)
{
    const std::array<FormatArgument, sizeof...(Args)> list { FormatArgument(std::forward<Args>(args))... };
    return Format::checked(format, list);
}

} // namespace tov
