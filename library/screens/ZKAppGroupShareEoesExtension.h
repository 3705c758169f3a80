#pragma once

// The app's own share extension, as the device runs it: offered in every share sheet
// under its activity type, it copies the shared files into the app group's "Copies"
// folder, each under a free name, all or nothing; the library then moves them into
// Documents when the sheet has closed. Installed once at launch by the application
// delegate. Main thread only.

#include "platform/foundation/ErrorOr.h"

#include <string>
#include <vector>

class ZKAppGroupShareEoesExtension {
public:
    static constexpr const char* kActivityType = "com.glimmerdyne.pellicorn.shareaction";
    static constexpr const char* kTitle = "Skerrow";

    static void install();
    // Copies the files (full paths) into "Copies"; on a failure removes what it wrote.
    static tov::ErrorOr<std::vector<std::string>> copyFilesIntoAppGroup(const std::vector<std::string>& paths);
};
