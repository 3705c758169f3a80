#pragma once

// What a library's open does to come back from an interrupted change or a lost index,
// without ever deleting a file that may be the user's:
// - the staging folders of changes whose process died are removed, and with them the
//   stored files their journals name that no index row names (a change killed between
//   moving its files in and committing);
// - a row whose file lies in the other of media/ and offloaded/ (a cloud move killed
//   half-way) is pointed at where the file is;
// - every other file in media/ or offloaded/ that no row names is taken back in,
//   probed and dated as an import would (metadata date, else the file's time). This is
//   how a library whose index was deleted or emptied is rebuilt from its files;
//   files that are not photos or videos are left where they are.
// Runs on the opening thread; safe against other processes using the same library.

#include "platform/foundation/ErrorOr.h"

#include <cstddef>
#include <string>

namespace tov {

class MediaProber;
class PhotoIndex;

namespace photos {

class LibraryRecovery {
public:
    struct Outcome {
        size_t leftoversRemoved { 0 };
        size_t rowsRelocated { 0 };
        size_t filesTakenBack { 0 };
        size_t filesLeftAlone { 0 };
    };

    // root: the library folder (media/, offloaded/, tmp/ and the index inside).
    static ErrorOr<Outcome> run(PhotoIndex& index, const std::string& root, MediaProber& prober);
};

} // namespace photos
} // namespace tov
