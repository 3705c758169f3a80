#pragma once

// The built `tovanique` run as a child process, as a user starts it: in a folder of
// the test's, with this process's environment less the device settings and language a
// developer's shell may carry, in the C locale (English texts). Its output goes to
// files in that folder; a run that outlives the time limit is killed and fails the
// test, as does an end by a signal (a crash).

#include <filesystem>
#include <string>
#include <vector>

class ChildApp {
public:
    struct Result {
        int status { -1 };
        std::string out;
        std::string err;
        double seconds { 0 };
    };

    // Runs the app with the arguments in folder; its standard input comes from the file
    // input names there (none when empty).
    static Result run(const std::vector<std::string>& arguments, const std::filesystem::path& folder, const std::string& input = {});

    // Runs the app on the device folder under the script (written to folder/script.txt),
    // with each device setting ("key=value") given on the command line.
    static Result drive(const std::filesystem::path& device, const std::string& script, const std::filesystem::path& folder,
        const std::vector<std::string>& deviceSettings = {});

    static std::string readFile(const std::filesystem::path& path);
};
