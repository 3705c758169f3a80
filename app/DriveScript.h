#pragma once

// A drive script read as a whole before anything runs: one step a line, blank lines
// and `#` comments skipped. Every bad line (unknown step, bad number, missing quote,
// missing or extra argument) becomes a problem with its line number, and a script
// with any problem is refused as a whole. Texts are in double quotes, where \" and
// \\ are the only escapes; paths may be quoted or bare. Plain value, any thread.

#include "app/DriveStep.h"

#include <string>
#include <string_view>
#include <vector>

class DriveScript {
public:
    struct Problem {
        int line { 0 };
        std::string message;
    };

    static DriveScript parse(std::string_view text);

    const std::vector<DriveStep>& steps() const { return m_steps; }
    const std::vector<Problem>& problems() const { return m_problems; }
    bool isValid() const { return m_problems.empty(); }

private:
    std::vector<DriveStep> m_steps;
    std::vector<Problem> m_problems;
};
