// Process entry of the app.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/PhotoLibraryImporter.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    tov::RunLoop::main().bindToCurrentThread();

    // Photo import: `tovanique --import FILE_OR_FOLDER...` copies media into the
    // device's photo library, prints what it imported and skipped, and exits.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--import")
            return tov::PhotoLibraryImporter::runCommand(std::vector<std::string>(argv + i + 1, argv + argc));
    }

    tov::logLine("tovanique: starting");
    return 0;
}
