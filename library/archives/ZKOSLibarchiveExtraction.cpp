#include "library/archives/ZKOSLibarchiveExtraction.h"

#include "frame/ZKStringFormat.h"
#include "library/ZKOSFileEoesUtils.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveExtractionWriter.h"
#include "library/archives/ZKOSArchiveVolumeSet.h"
#include "library/archives/ZKOSRar4Blocks.h"
#include "platform/foundation/DisplayText.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace ZKOSLibarchiveExtraction {

namespace {

// libarchive's read block, and the gzip stream's input and output buffers.
constexpr size_t kBlockSize = 65536;

struct ArchiveCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

tov::Error readError(archive* handle, const char* fallback = "the archive cannot be read")
{
    const char* text = handle ? archive_error_string(handle) : nullptr;
    return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorUnreadable, text && *text ? text : fallback);
}

tov::Error encryptionUnsupported(Format format)
{
    return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorEncryptionUnsupported,
        format == Format::Rar ? "Encrypted RAR archives are not supported" : "Encrypted 7z archives are not supported");
}

// A gzip file inflated member after member; zlib checks every member's CRC and length,
// which libarchive's own gzip filter leaves unchecked.
struct GzipStream {
    int fd { -1 };
    z_stream zlib {};
    bool zlibReady { false };
    bool inputEnded { false };
    bool finished { false };
    std::vector<unsigned char> input = std::vector<unsigned char>(kBlockSize);
    std::vector<unsigned char> output = std::vector<unsigned char>(kBlockSize);

    ~GzipStream()
    {
        if (zlibReady)
            inflateEnd(&zlib);
        if (fd >= 0)
            ::close(fd);
    }

    bool refill()
    {
        while (true) {
            ssize_t got = ::read(fd, input.data(), input.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                inputEnded = true;
                return got == 0;
            }
            zlib.next_in = input.data();
            zlib.avail_in = static_cast<uInt>(got);
            return true;
        }
    }

    static la_ssize_t read(archive* handle, void* state, const void** buffer)
    {
        auto* stream = static_cast<GzipStream*>(state);
        *buffer = stream->output.data();
        z_stream& z = stream->zlib;
        while (!stream->finished) {
            if (z.avail_in == 0 && !stream->inputEnded && !stream->refill()) {
                archive_set_error(handle, errno, "gzip: the file cannot be read");
                return -1;
            }
            z.next_out = stream->output.data();
            z.avail_out = static_cast<uInt>(stream->output.size());
            int result = inflate(&z, Z_NO_FLUSH);
            size_t produced = stream->output.size() - z.avail_out;
            if (result == Z_STREAM_END) {
                // Another member may follow; only the end of the file ends the stream.
                if (z.avail_in == 0 && !stream->inputEnded)
                    stream->refill();
                if (z.avail_in == 0)
                    stream->finished = true;
                else
                    inflateReset(&z);
            } else if (result == Z_BUF_ERROR && z.avail_in == 0 && stream->inputEnded) {
                archive_set_error(handle, EINVAL, "gzip: unexpected end of data");
                return -1;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                archive_set_error(handle, EINVAL, "gzip: %s", z.msg ? z.msg : "damaged data");
                return -1;
            }
            if (produced > 0)
                return static_cast<la_ssize_t>(produced);
        }
        return 0;
    }
};

// The stream outlives the handle that reads from it.
struct Opened {
    std::unique_ptr<GzipStream> gzip;
    ArchiveHandle handle;
};

tov::ErrorOr<Opened> openArchive(const std::vector<std::string>& volumes, Format format)
{
    Opened opened;
    opened.handle.reset(archive_read_new());
    archive* handle = opened.handle.get();
    if (!handle)
        return readError(nullptr);
    switch (format) {
    case Format::Rar:
        archive_read_support_format_rar(handle);
        archive_read_support_format_rar5(handle);
        break;
    case Format::SevenZip:
        archive_read_support_format_7zip(handle);
        break;
    case Format::Tar:
        archive_read_support_filter_all(handle);
        archive_read_support_format_tar(handle);
        break;
    case Format::Gzip:
        archive_read_support_format_tar(handle);
        archive_read_support_format_raw(handle);
        break;
    case Format::TarGzip:
        archive_read_support_format_tar(handle);
        break;
    }
    if (format == Format::Gzip || format == Format::TarGzip) {
        opened.gzip = std::make_unique<GzipStream>();
        opened.gzip->fd = ::open(volumes.front().c_str(), O_RDONLY | O_CLOEXEC);
        if (opened.gzip->fd < 0)
            return tov::Error::fromErrno(errno, volumes.front());
        if (inflateInit2(&opened.gzip->zlib, 15 + 16) != Z_OK)
            return readError(nullptr, "gzip: zlib cannot start");
        opened.gzip->zlibReady = true;
        if (archive_read_open(handle, opened.gzip.get(), nullptr, &GzipStream::read, nullptr) != ARCHIVE_OK)
            return readError(handle);
        return opened;
    }
    std::vector<const char*> names;
    for (auto& volume : volumes)
        names.push_back(volume.c_str());
    names.push_back(nullptr);
    if (archive_read_open_filenames(handle, names.data(), kBlockSize) != ARCHIVE_OK)
        return readError(handle);
    return opened;
}

ZKOSArchiveVolumeSet::Format volumeFormat(Format format)
{
    switch (format) {
    case Format::Rar:
        return ZKOSArchiveVolumeSet::Format::Rar;
    case Format::SevenZip:
        return ZKOSArchiveVolumeSet::Format::SevenZip;
    default:
        return ZKOSArchiveVolumeSet::Format::Other;
    }
}

bool canBeEncrypted(Format format)
{
    return format == Format::Rar || format == Format::SevenZip;
}

// The name a lone gzip file extracts to: its own name without ".gz".
std::string plainGzipName(const std::string& archivePath)
{
    std::string name = fs::path(archivePath).filename().string();
    if (name.size() > 3) {
        if (ZKOSFileEoesUtils::lowercased(std::string_view(name).substr(name.size() - 3)) == ".gz")
            return name.substr(0, name.size() - 3);
    }
    return name;
}

std::string entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const char* raw = archive_entry_pathname(entry))
        return ZKStringFormat::stringWithUTF8ORGBKString(raw);
    return {};
}

// Copies the entry's data; checksum, when given, receives the data's CRC-32.
tov::ErrorOr<void> copyData(archive* handle, ZKOSArchiveExtractionWriter& writer, ZKOSArchiveExtractionWriter::File& file, uLong* checksum)
{
    std::vector<char> block(kBlockSize);
    while (true) {
        la_ssize_t got = archive_read_data(handle, block.data(), block.size());
        if (got < 0)
            return readError(handle);
        if (got == 0)
            return {};
        if (checksum)
            *checksum = crc32(*checksum, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(got));
        TRY(writer.write(file, block.data(), static_cast<size_t>(got)));
    }
}

tov::ErrorOr<void> extractEntries(archive* handle, const Request& request, const std::vector<uint32_t>& rar4Checksums, ZKOSArchiveExtractionWriter& writer)
{
    archive_entry* entry = nullptr;
    for (size_t index = 0;; ++index) {
        int result = archive_read_next_header(handle, &entry);
        if (result == ARCHIVE_EOF)
            return {};
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            if (canBeEncrypted(request.format) && archive_read_has_encrypted_entries(handle) > 0)
                return encryptionUnsupported(request.format);
            return readError(handle);
        }
        TRY(writer.countEntry());
        if (canBeEncrypted(request.format) && archive_entry_is_encrypted(entry))
            return encryptionUnsupported(request.format);
        bool rawFile = request.format == Format::Gzip && archive_format(handle) == ARCHIVE_FORMAT_RAW;
        std::string name = rawFile ? plainGzipName(request.archivePath) : entryName(entry);
        std::optional<time_t> date;
        if (archive_entry_mtime_is_set(entry))
            date = archive_entry_mtime(entry);
        if (const char* hardLink = archive_entry_hardlink_utf8(entry) ? archive_entry_hardlink_utf8(entry) : archive_entry_hardlink(entry)) {
            TRY(writer.makeHardLinkCopy(name, hardLink));
            continue;
        }
        switch (rawFile ? AE_IFREG : archive_entry_filetype(entry)) {
        case AE_IFDIR:
            TRY(writer.makeFolder(name, date));
            break;
        case AE_IFLNK: {
            const char* target = archive_entry_symlink_utf8(entry) ? archive_entry_symlink_utf8(entry) : archive_entry_symlink(entry);
            TRY(writer.makeSymbolicLink(name, target ? target : ""));
            break;
        }
        case AE_IFREG: {
            uint32_t mode = rawFile ? 0644 : static_cast<uint32_t>(archive_entry_perm(entry));
            auto file = TRY(writer.beginFile(name, mode, date));
            if (file) {
                bool checked = archive_format(handle) == ARCHIVE_FORMAT_RAR && index < rar4Checksums.size();
                uLong checksum = crc32(0, nullptr, 0);
                TRY(copyData(handle, writer, *file, checked ? &checksum : nullptr));
                if (checked && checksum != rar4Checksums[index]) {
                    return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorUnreadable,
                        "RAR: the checksum of " + tov::DisplayText::quoted(name) + " does not match");
                }
                TRY(writer.finishFile(*file));
            }
            break;
        }
        default:
            writer.skipEntry(name, "devices, FIFOs and sockets are not extracted");
            break;
        }
    }
}

}

tov::ErrorOr<void> extract(const Request& request, std::vector<std::string>* skippedEntries)
{
    if (skippedEntries)
        skippedEntries->clear();
    if (request.archivePath.empty() || request.destination.empty())
        return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorInvalidArguments, "received invalid argument(s)");
    auto set = TRY(ZKOSArchiveVolumeSet::discover(request.archivePath, volumeFormat(request.format), kZKOSArchiveErrorDomain));
    TRY(set.checkLastVolume(kZKOSArchiveErrorDomain));
    auto opened = TRY(openArchive(set.paths(), request.format));

    ZKOSArchiveExtractionWriter::Options options;
    options.errorDomain = kZKOSArchiveErrorDomain;
    options.overwrite = request.overwrite;
    options.limits = ZKOSArchiveExtractionLimits::current();
    options.logPrefix = "[ZKOSArchive]";
    auto writer = TRY(ZKOSArchiveExtractionWriter::open(request.destination, options));
    std::vector<uint32_t> rar4Checksums;
    if (request.format == Format::Rar)
        rar4Checksums = ZKOSRar4Blocks::entryChecksums(set.paths());
    auto result = extractEntries(opened.handle.get(), request, rar4Checksums, *writer);
    if (skippedEntries)
        *skippedEntries = writer->skippedEntries();
    if (result.isError()) {
        writer->rollback();
        return result;
    }
    return writer->commit();
}

bool extractReportingError(const Request& request, tov::Error* error, std::vector<std::string>* skippedEntries)
{
    auto result = extract(request, skippedEntries);
    if (!result.isError())
        return true;
    if (error)
        *error = result.releaseError();
    return false;
}

}
