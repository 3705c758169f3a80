#include "library/archives/ZKOSZipVolumeSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Volume {
    int fd { -1 };
    zip_uint64_t offset { 0 };
    zip_uint64_t size { 0 };
};

struct Joined {
    std::vector<Volume> volumes;
    zip_uint64_t size { 0 };
    zip_uint64_t position { 0 };
    zip_error_t error;

    ~Joined()
    {
        for (auto& volume : volumes)
            ::close(volume.fd);
        zip_error_fini(&error);
    }

    zip_int64_t read(char* out, zip_uint64_t count)
    {
        zip_uint64_t done = 0;
        while (done < count && position < size) {
            const Volume* volume = nullptr;
            for (auto& candidate : volumes) {
                if (position >= candidate.offset && position < candidate.offset + candidate.size) {
                    volume = &candidate;
                    break;
                }
            }
            if (!volume)
                break;
            zip_uint64_t inVolume = position - volume->offset;
            zip_uint64_t wanted = std::min(count - done, volume->size - inVolume);
            ssize_t got = ::pread(volume->fd, out + done, wanted, static_cast<off_t>(inVolume));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                zip_error_set(&error, ZIP_ER_READ, errno);
                return -1;
            }
            if (got == 0) {
                // The file shrank since it was measured.
                zip_error_set(&error, ZIP_ER_EOF, 0);
                return -1;
            }
            done += static_cast<zip_uint64_t>(got);
            position += static_cast<zip_uint64_t>(got);
        }
        return static_cast<zip_int64_t>(done);
    }
};

zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* joined = static_cast<Joined*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        joined->position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return joined->read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* status = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &joined->error);
        if (!status)
            return -1;
        zip_stat_init(status);
        status->size = joined->size;
        status->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&joined->error, data, length);
    case ZIP_SOURCE_FREE:
        delete joined;
        return 0;
    case ZIP_SOURCE_SEEK: {
        zip_int64_t target = zip_source_seek_compute_offset(joined->position, joined->size, data, length, &joined->error);
        if (target < 0)
            return -1;
        joined->position = static_cast<zip_uint64_t>(target);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(joined->position);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default:
        zip_error_set(&joined->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}

namespace ZKOSZipVolumeSource {

zip_source_t* create(std::vector<int> fds, zip_error_t* error)
{
    auto* joined = new Joined;
    zip_error_init(&joined->error);
    for (int fd : fds) {
        struct stat status;
        zip_uint64_t size = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<zip_uint64_t>(status.st_size) : 0;
        joined->volumes.push_back({ fd, joined->size, size });
        joined->size += size;
    }
    zip_source_t* source = zip_source_function_create(callback, joined, error);
    if (!source)
        delete joined;
    return source;
}

}
