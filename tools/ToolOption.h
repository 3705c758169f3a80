#pragma once

// How the developer tools take a number from their command line: read strictly
// (StrictNumber), and on a bad value a problem that names the option.

#include "platform/foundation/ErrorOr.h"

#include <string>

class ToolOption {
public:
    // Stores the parsed value into `into`; false, with the option and the reason in
    // problem, when the value did not parse.
    template <typename T>
    static bool take(tov::ErrorOr<T> parsed, const std::string& option, T& into, std::string& problem)
    {
        if (parsed.isError()) {
            problem = option + ": " + parsed.error().localizedDescription();
            return false;
        }
        into = parsed.releaseValue();
        return true;
    }
};
