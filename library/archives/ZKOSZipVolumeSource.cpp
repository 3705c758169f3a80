/*
 * Presents several files to libzip as one seekable stream, with the volumes laid end to end on a
 * single range of offsets. The create function measures the files and hands a Joined to libzip,
 * which drives it through callback: a seek only moves the position, and a read copies from a block
 * that fill loads from the volume holding that position. Joined owns the descriptors, so they stay
 * open until libzip sends the free command. Errors are kept in Joined until libzip asks for them.
 */
#include "library/archives/ZKOSZipVolumeSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Volumes cover the joined range without gaps: files of 100, 100 and 50 bytes get the offsets 0,
// 100 and 200, and the total is 250.
struct Volume {
    int fd { -1 };
    zip_uint64_t offset { 0 };
    zip_uint64_t size { 0 };
};

// Reads go to the disk in blocks of this size.
constexpr size_t kReadAhead = 256 << 10;

struct Joined {
    std::vector<Volume> volumes;
    zip_uint64_t size { 0 };
    zip_uint64_t position { 0 };
    std::vector<char> buffer;
    zip_uint64_t bufferStart { 0 };
    zip_error_t error;

    ~Joined()
    {
        for (auto& volume : volumes)
            ::close(volume.fd);
        zip_error_fini(&error);
    }

    // Copies up to count bytes, going on into the next volume by refilling, and returns fewer, or
    // 0, at the end of the last one. A failed fill gives -1 even when earlier bytes of the same
    // call were copied.
    zip_int64_t read(char* out, zip_uint64_t count)
    {
        zip_uint64_t done = 0;
        while (done < count && position < size) {
            // libzip asks for a few KiB at a time; reads from the disk go a block ahead.
            if (position < bufferStart || position >= bufferStart + buffer.size()) {
                if (!fill())
                    return -1;
                if (buffer.empty())
                    break;
            }
            zip_uint64_t inBuffer = position - bufferStart;
            zip_uint64_t take = std::min<zip_uint64_t>(count - done, buffer.size() - inBuffer);
            std::memcpy(out + done, buffer.data() + inBuffer, take);
            done += take;
            position += take;
        }
        return static_cast<zip_int64_t>(done);
    }

    // Reads the block at position from the volume that holds it.
    bool fill()
    {
        buffer.clear();
        bufferStart = position;
        const Volume* volume = nullptr;
        for (auto& candidate : volumes) {
            // The half-open range passes over empty volumes. With sizes of 100, 100 and 50,
            // position 120 falls in the second volume at byte 20, and the block is cut to the 80
            // bytes left there.
            if (position >= candidate.offset && position < candidate.offset + candidate.size) {
                volume = &candidate;
                break;
            }
        }
        if (!volume)
            return true;
        zip_uint64_t inVolume = position - volume->offset;
        buffer.resize(static_cast<size_t>(std::min<zip_uint64_t>(kReadAhead, volume->size - inVolume)));
        size_t filled = 0;
        while (filled < buffer.size()) {
            ssize_t got = ::pread(volume->fd, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(inVolume + filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                zip_error_set(&error, ZIP_ER_READ, errno);
                // The buffer already has its full size here, so it must be emptied, or a later
                // read would take the unfilled tail for archive data.
                buffer.clear();
                return false;
            }
            if (got == 0) {
                // The file shrank since it was measured.
                zip_error_set(&error, ZIP_ER_EOF, 0);
                buffer.clear();
                return false;
            }
            filled += static_cast<size_t>(got);
        }
        return true;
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
    // Once made, the source owns joined and frees it through callback. On failure no free command
    // comes, so it is deleted here.
    zip_source_t* source = zip_source_function_create(callback, joined, error);
    if (!source)
        delete joined;
    return source;
}

}
