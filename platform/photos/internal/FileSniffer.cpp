/*
 * Reads up to 32 bytes from the start of a regular file and compares them with known signatures.
 * The first match decides the kind, type identifier and extension. Formats with a signature at
 * byte 0 are tried first, then the ftyp box by its brand, then older QuickTime atoms. A file that
 * cannot be opened, is not regular or matches nothing comes back as Unknown.
 */
#include "platform/photos/internal/FileSniffer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace tov::photos {

namespace {
// The size check comes first, so a file shorter than the signature fails to match instead of being
// compared against the buffer's zero filling.
bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t magicSize, size_t at = 0)
{
    return size >= at + magicSize && std::memcmp(data + at, magic, magicSize) == 0;
}
}

SniffedFile sniffFile(const std::string& path)
{
    uint8_t head[32] = {};
    size_t size = 0;
    // Only a regular file is read: opening does not wait for a pipe's writer, and
    // anything but a regular file is no photo or video.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A read may return fewer bytes than asked, so it repeats until the buffer is full, the
        // file ends or an error other than an interruption occurs. Bytes read before an error are
        // still examined.
        while (size < sizeof head) {
            ssize_t count = ::read(fd, head + size, sizeof head - size);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            size += static_cast<size_t>(count);
        }
    }
    ::close(fd);
    using Kind = SniffedFile::Kind;

    if (startsWith(head, size, "\xFF\xD8\xFF", 3))
        return { Kind::Image, "public.jpeg", "jpg" };
    if (startsWith(head, size, "\x89PNG\r\n\x1A\n", 8))
        return { Kind::Image, "public.png", "png" };
    if (startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6))
        return { Kind::Image, "com.compuserve.gif", "gif" };
    if (startsWith(head, size, "\x1A\x45\xDF\xA3", 4))
        return { Kind::Movie, "org.matroska.mkv", "mkv" };
    // RIFF is a container for other formats too, WAV among them, so the form type at byte 8 must
    // also match.
    if (startsWith(head, size, "RIFF", 4) && startsWith(head, size, "AVI ", 4, 8))
        return { Kind::Movie, "public.avi", "avi" };
    // Bytes 0 to 3 hold the box size, 4 to 7 the type and 8 to 11 the major brand: ftyp followed
    // by heic gives public.heic. In a file cut off after ftyp the brand reads as zeros and ends at
    // the MPEG-4 default.
    if (startsWith(head, size, "ftyp", 4, 4)) {
        std::string brand(reinterpret_cast<const char*>(head + 8), 4);
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" || brand == "hevx")
            return { Kind::Image, "public.heic", "heic" };
        if (brand == "mif1" || brand == "msf1" || brand == "avif")
            return { Kind::Image, "public.heif", "heif" };
        if (brand == "qt  ")
            return { Kind::Movie, "com.apple.quicktime-movie", "mov" };
        if (brand == "M4V " || brand == "M4VH" || brand == "M4VP")
            return { Kind::Movie, "com.apple.m4v-video", "m4v" };
        if (brand == "M4A ")
            return { Kind::Movie, "com.apple.m4a-audio", "m4a" };
        // Only the first three characters are compared, because the fourth varies with the
        // release, as in 3gp4 and 3gp5.
        if (brand.rfind("3g2", 0) == 0)
            return { Kind::Movie, "public.3gpp2", "3g2" };
        if (brand.rfind("3gp", 0) == 0)
            return { Kind::Movie, "public.3gpp", "3gp" };
        return { Kind::Movie, "public.mpeg-4", "mp4" };
    }
    // Old QuickTime files start with a movie atom rather than a file-type atom.
    for (const char* atom : { "moov", "mdat", "wide", "free", "skip" }) {
        if (startsWith(head, size, atom, 4, 4))
            return { Kind::Movie, "com.apple.quicktime-movie", "mov" };
    }
    return {};
}

} // namespace tov::photos
