#pragma once

// A libzip source reading one zip archive from several files in a row: the volumes of a
// byte-split set, or the single file of an ordinary archive. It takes the open file
// descriptors and closes them when libzip frees the source. Used on one thread at a time.

#include <vector>
#include <zip.h>

namespace ZKOSZipVolumeSource {

// A seekable read-only source over the files' bytes joined; nullptr (closing the
// descriptors) when libzip cannot make it.
zip_source_t* create(std::vector<int> fds, zip_error_t* error);

}
