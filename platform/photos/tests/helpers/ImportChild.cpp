// A second process for the photo library's tests: `photos_import_child HOME PATH...`
// imports into the device at HOME exactly as `tovanique --home HOME --import PATH...`
// does (same command, same report, same exit status), so a test can run two imports
// at once, kill one half-way, or run one with fewer privileges.

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/PhotoLibraryImporter.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: photos_import_child HOME FILE_OR_FOLDER...\n");
        return 2;
    }
    tov::RunLoop::main().bindToCurrentThread();
    tov::Sandbox::setHome(argv[1]);
    if (auto created = tov::Sandbox::current()->createFolders(); created.isError()) {
        std::fprintf(stderr, "photos_import_child: %s\n", created.error().toString().c_str());
        return 2;
    }
    tov::DeviceSettings::setCurrent(tov::DeviceSettings::empty());
    return tov::PhotoLibraryImporter::runCommand(std::vector<std::string>(argv + 2, argv + argc));
}
