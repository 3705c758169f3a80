#include "library/archives/VqZipArchive.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveExtractionWriter.h"
#include "library/archives/ZKOSArchiveScopedFd.h"
#include "library/archives/ZKOSArchiveVolumeSet.h"
#include "library/archives/ZKOSLibarchiveExtraction.h"
#include "library/archives/ZKOSZipUnicodePaths.h"
#include "library/archives/ZKOSZipVolumeSource.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Extraction reads entries in blocks of this size, and inflates into blocks of this.
constexpr size_t kReadBlock = 65536;
constexpr size_t kInflateBlock = 256 << 10;
// A link entry's content is its target; anything longer than a path is not a link.
constexpr size_t kMaxLinkTarget = 4096;
// How much of an encrypted entry the password test reads: enough to run the decryption.
constexpr size_t kPasswordProbeBytes = 10;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

tov::Error zipError(int64_t code, const char* text)
{
    return ZKOSArchiveErrors::zip(code, text);
}

tov::Error openFailed() { return zipError(-1, kVqZipOpenFailedText); }
tov::Error noFirstEntry() { return zipError(-2, kVqZipNoFirstEntryText); }
tov::Error entryOpenFailed() { return zipError(-2, kVqZipEntryOpenFailedText); }
tov::Error infoFailed() { return zipError(-3, kVqZipInfoFailedText); }
tov::Error checksumFailed() { return zipError(-3, kVqZipChecksumFailedText); }

using ScopedFd = ZKOSArchiveScopedFd;

// The archive read from the descriptors joined (taken over and closed in every case);
// null when libzip cannot open it.
ZipHandle openFromFds(std::vector<int> fds)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = ZKOSZipVolumeSource::create(std::move(fds), &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (source && !archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return ZipHandle(archive);
}

// An archive or, for a numbered volume, the whole set it belongs to: libzip's handle
// (null when libzip cannot open it) and the volumes' paths.
struct Opened {
    ZipHandle zip;
    std::vector<std::string> paths;
};

tov::ErrorOr<Opened> openArchive(const std::string& path)
{
    auto set = TRY(ZKOSArchiveVolumeSet::discover(path, ZKOSArchiveVolumeSet::Format::Zip, kVqZipArchiveErrorDomain));
    std::vector<int> fds;
    for (auto& volume : set.paths()) {
        int fd = ::open(volume.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            for (int opened : fds)
                ::close(opened);
            return openFailed();
        }
        fds.push_back(fd);
    }
    Opened opened { openFromFds(std::move(fds)), set.paths() };
    if (!opened.zip) {
        TRY(set.checkLastVolume(kVqZipArchiveErrorDomain));
        // Data before the archive (a self-extractor's stub whose offsets were never
        // moved) is one thing libzip refuses and the other reader takes.
        if (!ZKOSLibarchiveExtraction::canOpenZip({ opened.paths, -1 }))
            return openFailed();
    }
    return opened;
}

bool isWrongPassword(int code)
{
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

zip_file_t* openEntry(zip_t* archive, zip_uint64_t index, const std::string& password, zip_flags_t flags = 0)
{
    return password.empty() ? zip_fopen_index(archive, index, flags) : zip_fopen_index_encrypted(archive, index, flags, password.c_str());
}

// An entry's data could not be read to its end: a wrong password found late, else data
// that fails its check (damaged, truncated, or a failed AES authentication).
tov::Error readFailure(zip_file_t* entry)
{
    int code = zip_error_code_zip(zip_file_get_error(entry));
    return isWrongPassword(code) ? ZKOSArchiveErrors::zipWrongPassword() : checksumFailed();
}

bool hasZipExtension(const std::string& path)
{
    return ZKFileManagerPaths::lowercaseExtension(fs::path(path).filename().string()) == "zip";
}

bool isEncrypted(const zip_stat_t& status)
{
    return (status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE;
}

// Whether libzip reads every entry as the format defines it. It lacks LZMA, PPMd, xz and
// zstd here; it checks the CRC of WinZip AE-2 entries, whose CRC field is 0 by design
// (their integrity is the AES authentication code, which both readers check), so an
// AES entry with data and a CRC of 0 goes to the other reader too; and it fails a
// stored entry whose size field is off.
bool libzipReadsEveryEntry(zip_t* archive)
{
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &status) != 0)
            continue;
        if ((status.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(status.comp_method, 0))
            return false;
        bool ae2 = isEncrypted(status) && status.encryption_method != ZIP_EM_TRAD_PKWARE && (status.valid & ZIP_STAT_CRC) && status.crc == 0
            && (status.valid & ZIP_STAT_SIZE) && status.size > 0;
        // A stored entry is as long as its data; libzip trusts the size field instead,
        // which writers of large files without Zip64 got wrong by multiples of 4 GiB.
        bool storedSizeOff = !isEncrypted(status) && (status.valid & ZIP_STAT_COMP_METHOD) && status.comp_method == ZIP_CM_STORE
            && (status.valid & ZIP_STAT_SIZE) && (status.valid & ZIP_STAT_COMP_SIZE) && status.size != status.comp_size;
        if (ae2 || storedSizeOff)
            return false;
    }
    return true;
}

// One extraction run: the archive, then the zips it held, each opened where it lies
// once the archive that held it is written whole, so that their entries never meet an
// entry of the outer archive still to come.
class Extraction {
public:
    Extraction(ZKOSArchiveExtractionWriter& writer, bool preserveAttributes, const std::string& password)
        : m_writer(writer)
        , m_preserveAttributes(preserveAttributes)
        , m_password(password)
    {
    }

    // zip: libzip's handle when it opened the archive; source: the same archive for the
    // other reader.
    tov::ErrorOr<void> run(zip_t* zip, const ZKOSLibarchiveExtraction::ZipSource& source)
    {
        std::vector<std::string> nested;
        if (zip && libzipReadsEveryEntry(zip)) {
            zip_int64_t count = zip_get_num_entries(zip, 0);
            if (count <= 0)
                return noFirstEntry();
            m_source = &source;
            m_unicodePaths.reset();
            for (zip_int64_t index = 0; index < count; ++index)
                TRY(extractEntry(zip, static_cast<zip_uint64_t>(index), nested));
        } else {
            TRY(ZKOSLibarchiveExtraction::extractZip(m_writer, source, m_password, m_preserveAttributes,
                [&](const std::string& relativePath) { nested.push_back(relativePath); }));
        }
        // A later entry of the same name may have replaced a zip; each is opened once.
        std::vector<std::string> seen;
        for (auto& relativePath : nested) {
            if (std::find(seen.begin(), seen.end(), relativePath) != seen.end())
                continue;
            seen.push_back(relativePath);
            TRY(extractNested(relativePath));
        }
        return {};
    }

private:
    tov::ErrorOr<void> extractEntry(zip_t* archive, zip_uint64_t index, std::vector<std::string>& nested)
    {
        TRY(m_writer.countEntry());
        zip_stat_t status;
        const bool described = zip_stat_index(archive, index, 0, &status) == 0;
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
        uint32_t unixMode = attributes >> 16;
        uint32_t type = unixMode & 0170000;
        bool madeOnUnix = system == ZIP_OPSYS_UNIX;
        bool isFolder = rawName && *rawName && (rawName[std::strlen(rawName) - 1] == '/' || rawName[std::strlen(rawName) - 1] == '\\');
        bool special = madeOnUnix && (type == 0120000 || type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000);
        // A plain Deflate file is inflated here, straight into the block the writer takes,
        // with its CRC checked here: libzip's own stack copies it twice more.
        const bool inflateHere = described && !isFolder && !special && !isEncrypted(status) && (status.valid & ZIP_STAT_COMP_METHOD)
            && status.comp_method == ZIP_CM_DEFLATE && (status.valid & ZIP_STAT_CRC);
        EntryHandle entry(openEntry(archive, index, m_password, inflateHere ? ZIP_FL_COMPRESSED : 0));
        if (!entry)
            return isWrongPassword(zip_error_code_zip(zip_get_error(archive))) ? ZKOSArchiveErrors::zipWrongPassword() : entryOpenFailed();
        if (!described || !rawName)
            return infoFailed();
        // PKWARE's traditional encryption checks a password against one byte, so one wrong
        // password in 256 gets past it and decrypts to noise: for such an entry, data that
        // fails its checks means the password is wrong.
        const bool traditional = isEncrypted(status) && status.encryption_method == ZIP_EM_TRAD_PKWARE;
        auto failure = [traditional](tov::Error error) { return traditional ? ZKOSArchiveErrors::zipWrongPassword() : error; };
        std::string raw = rawName;

        std::string name = ZKOSZipUnicodePaths::nameFor(raw, unicodePaths(raw));
        std::replace(name.begin(), name.end(), '\\', '/');
        std::optional<time_t> date;
        if (m_preserveAttributes && (status.valid & ZIP_STAT_MTIME))
            date = status.mtime;
        uint32_t mode = m_preserveAttributes ? unixMode : 0644;

        if (isFolder) {
            TRY(m_writer.makeFolder(name, date));
        } else if (madeOnUnix && type == 0120000) {
            std::string target;
            char block[kReadBlock];
            zip_int64_t got;
            while ((got = zip_fread(entry.get(), block, sizeof block)) > 0 && target.size() <= kMaxLinkTarget)
                target.append(block, static_cast<size_t>(got));
            if (got < 0)
                return readFailure(entry.get());
            TRY(m_writer.makeSymbolicLink(name, target));
        } else if (madeOnUnix && (type == 0020000 || type == 0060000 || type == 0010000 || type == 0140000)) {
            m_writer.skipEntry(name, "devices, FIFOs and sockets are not extracted");
        } else {
            auto file = TRY(m_writer.beginFile(name, mode, date));
            if (file && inflateHere) {
                TRY(inflateInto(entry.get(), *file, status.crc));
            } else if (file) {
                std::vector<char>& block = m_block;
                block.resize(kReadBlock);
                while (true) {
                    zip_int64_t got = zip_fread(entry.get(), block.data(), block.size());
                    if (got < 0)
                        return failure(readFailure(entry.get()));
                    if (got == 0)
                        break;
                    TRY(m_writer.write(*file, block.data(), static_cast<size_t>(got)));
                }
            }
            if (file) {
                TRY(m_writer.finishFile(*file));
                if (hasZipExtension(file->relativePath()))
                    nested.push_back(file->relativePath());
            }
        }
        zip_file_t* closing = entry.release();
        if (zip_fclose(closing) == ZIP_ER_CRC)
            return failure(checksumFailed());
        return {};
    }

    // Inflates an entry libzip hands over compressed; the data's end and CRC decide.
    tov::ErrorOr<void> inflateInto(zip_file_t* compressed, ZKOSArchiveExtractionWriter::File& file, uint32_t expectedCrc)
    {
        // One inflater for the whole archive, reset for each entry: a fresh one would
        // allocate and clear its window every time.
        if (!m_inflater) {
            m_inflater = std::make_unique<Inflater>();
            if (inflateInit2(&m_inflater->stream, -15) != Z_OK) {
                m_inflater.reset();
                return checksumFailed();
            }
        } else if (inflateReset(&m_inflater->stream) != Z_OK) {
            return checksumFailed();
        }
        z_stream& stream = m_inflater->stream;
        stream.avail_in = 0;
        m_input.resize(kReadBlock);
        m_block.resize(kInflateBlock);
        uLong crc = crc32(0, nullptr, 0);
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                zip_int64_t got = zip_fread(compressed, m_input.data(), m_input.size());
                if (got < 0)
                    return readFailure(compressed);
                if (got == 0)
                    return checksumFailed();
                stream.next_in = reinterpret_cast<Bytef*>(m_input.data());
                stream.avail_in = static_cast<uInt>(got);
            }
            stream.next_out = reinterpret_cast<Bytef*>(m_block.data());
            stream.avail_out = static_cast<uInt>(m_block.size());
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return checksumFailed();
            size_t produced = m_block.size() - stream.avail_out;
            if (produced > 0) {
                crc = crc32(crc, reinterpret_cast<const Bytef*>(m_block.data()), static_cast<uInt>(produced));
                TRY(m_writer.write(file, m_block.data(), produced));
            }
        }
        if (crc != expectedCrc)
            return checksumFailed();
        return {};
    }

    // The archive's Unicode Path names, read once per archive and only when a stored
    // name is not UTF-8 (libzip has already used the central directory's fields).
    const std::map<std::string, std::string>& unicodePaths(const std::string& stored)
    {
        if (!m_unicodePaths && !tov::TextEncoding::isValidUTF8(stored))
            m_unicodePaths = m_source->fd >= 0 ? ZKOSZipUnicodePaths::read({ m_source->fd }) : ZKOSZipUnicodePaths::readPaths(m_source->paths);
        static const std::map<std::string, std::string> none;
        return m_unicodePaths ? *m_unicodePaths : none;
    }

    // A zip inside the archive is opened where it lies, down to the limits' depth. One
    // that fails stays as a file and the run goes on, unless it broke the limits, which
    // bound the whole run, or the run was cancelled.
    tov::ErrorOr<void> extractNested(const std::string& relativePath)
    {
        if (m_writer.nestingDepth() >= static_cast<size_t>(ZKOSArchiveExtractionLimits::current().maxNestingDepth))
            return {};
        tov::logLine("Unzipping nested .zip file:  " + tov::DisplayText::quoted(relativePath));
        auto fd = m_writer.openWrittenFileForReading(relativePath);
        if (fd.isError())
            return {};
        ScopedFd file(fd.value());
        int forLibzip = fcntl(file.get(), F_DUPFD_CLOEXEC, 0);
        ZipHandle nested = forLibzip >= 0 ? openFromFds({ forLibzip }) : nullptr;
        ZKOSLibarchiveExtraction::ZipSource source { {}, file.get() };
        if (!nested && !ZKOSLibarchiveExtraction::canOpenZip(source)) {
            tov::logLine("[VqZipArchive] Nested archive kept: " + openFailed().localizedDescription());
            return {};
        }
        size_t mark = m_writer.mark();
        auto slash = relativePath.rfind('/');
        m_writer.pushBaseFolder(slash == std::string::npos ? std::string {} : relativePath.substr(0, slash));
        auto result = run(nested.get(), source);
        m_writer.popBaseFolder();
        nested.reset();
        if (!result.isError()) {
            m_writer.removeWrittenFile(relativePath);
            return {};
        }
        if (result.error().code == kZKOSArchiveErrorLimitsExceeded || result.error().code == kZKOSArchiveErrorCancelled)
            return result;
        m_writer.rollbackTo(mark);
        tov::logLine("[VqZipArchive] Nested archive kept: " + result.error().localizedDescription());
        return {};
    }

    ZKOSArchiveExtractionWriter& m_writer;
    bool m_preserveAttributes;
    const std::string& m_password;
    struct Inflater {
        z_stream stream {};
        ~Inflater() { inflateEnd(&stream); }
    };

    // Read into for every entry (a fresh one would be cleared each time).
    std::vector<char> m_block;
    std::unique_ptr<Inflater> m_inflater;
    std::vector<char> m_input;
    // The archive libzip is reading, and its Unicode Path names once looked up.
    const ZKOSLibarchiveExtraction::ZipSource* m_source { nullptr };
    std::optional<std::map<std::string, std::string>> m_unicodePaths;
};

}

bool VqZipArchive::isFilePasswordProtectedAtPath(const std::string& path)
{
    auto archive = openArchive(path);
    if (archive.isError())
        return false;
    if (!archive->zip)
        return ZKOSLibarchiveExtraction::zipHasEncryptedEntries({ archive->paths, -1 });
    zip_int64_t count = zip_get_num_entries(archive->zip.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        if (zip_stat_index(archive->zip.get(), static_cast<zip_uint64_t>(index), 0, &status) == 0 && isEncrypted(status))
            return true;
    }
    return false;
}

namespace {

// PKWARE's traditional encryption checks a password against one byte, so one wrong
// password in 256 gets past it: only a whole entry whose CRC holds proves it. The
// smallest encrypted entry is read, so the answer stays quick on large archives.
bool traditionalPasswordHolds(zip_t* zip, const std::string& password)
{
    std::optional<zip_uint64_t> smallest;
    zip_uint64_t smallestSize = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_stat_index(zip, at, 0, &status) == 0 && isEncrypted(status) && status.encryption_method == ZIP_EM_TRAD_PKWARE
            && (!smallest || status.size < smallestSize)) {
            smallest = at;
            smallestSize = status.size;
        }
    }
    if (!smallest)
        return false;
    EntryHandle entry(openEntry(zip, *smallest, password));
    if (!entry)
        return false;
    std::vector<char> block(kReadBlock);
    zip_int64_t got;
    while ((got = zip_fread(entry.get(), block.data(), block.size())) > 0) { }
    if (got < 0)
        return false;
    return zip_fclose(entry.release()) == 0;
}

} // namespace

bool VqZipArchive::isPasswordValidForArchiveAtPathPasswordError(const std::string& path, const std::string& password, tov::Error* error)
{
    if (error)
        *error = {};
    auto fail = [&](tov::Error failure) {
        if (error)
            *error = std::move(failure);
        return false;
    };
    auto archive = openArchive(path);
    if (archive.isError())
        return fail(archive.error().code == kZKOSArchiveErrorMissingVolume ? archive.error() : openFailed());
    if (!archive->zip) {
        auto opens = ZKOSLibarchiveExtraction::zipPasswordOpens({ archive->paths, -1 }, password);
        return opens ? *opens : fail(zipError(-4, "failed to read contents of file entry"));
    }
    zip_t* zip = archive->zip.get();
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        auto at = static_cast<zip_uint64_t>(index);
        EntryHandle entry(openEntry(zip, at, password));
        // A method libzip cannot decompress still shows whether the password decrypts.
        if (!entry && zip_error_code_zip(zip_get_error(zip)) == ZIP_ER_COMPNOTSUPP)
            entry.reset(openEntry(zip, at, password, ZIP_FL_COMPRESSED));
        if (!entry) {
            if (isWrongPassword(zip_error_code_zip(zip_get_error(zip))))
                return false;
            return fail(noFirstEntry());
        }
        zip_stat_t status;
        if (zip_stat_index(zip, at, 0, &status) != 0)
            return fail(infoFailed());
        if (isEncrypted(status) && status.encryption_method == ZIP_EM_TRAD_PKWARE)
            return traditionalPasswordHolds(zip, password);
        if (isEncrypted(status)) {
            char probe[kPasswordProbeBytes];
            if (zip_fread(entry.get(), probe, std::min<zip_uint64_t>(sizeof probe, status.size)) >= 0)
                return true;
            int code = zip_error_code_zip(zip_file_get_error(entry.get()));
            if (isWrongPassword(code) || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB || code == ZIP_ER_CRC)
                return false;
            return fail(zipError(-4, "failed to read contents of file entry"));
        }
    }
    return true;
}

bool VqZipArchive::unzipFileAtPathToDestination(const std::string& path, const std::string& destination)
{
    return unzipFileAtPathToDestinationPreserveAttributesOverwritePasswordError(path, destination, true, true, {}, nullptr);
}

bool VqZipArchive::unzipFileAtPathToDestinationOverwritePasswordError(const std::string& path, const std::string& destination,
    bool overwrite, const std::string& password, tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries,
    const std::atomic<bool>* cancelled)
{
    return unzipFileAtPathToDestinationPreserveAttributesOverwritePasswordError(path, destination, true, overwrite, password, error, skippedEntries,
        cancelled);
}

bool VqZipArchive::unzipFileAtPathToDestinationPreserveAttributesOverwritePasswordError(const std::string& path, const std::string& destination,
    bool preserveAttributes, bool overwrite, const std::string& password, tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries,
    const std::atomic<bool>* cancelled)
{
    if (error)
        *error = {};
    if (skippedEntries)
        skippedEntries->clear();
    auto fail = [&](tov::Error failure) {
        if (error)
            *error = std::move(failure);
        return false;
    };
    if (path.empty() || destination.empty())
        return fail(zipError(kZKOSArchiveErrorInvalidArguments, "received invalid argument(s)"));
    auto archive = openArchive(path);
    if (archive.isError())
        return fail(archive.releaseError());
    if (archive->zip && zip_get_num_entries(archive->zip.get(), 0) <= 0)
        return fail(noFirstEntry());

    ZKOSArchiveExtractionWriter::Options options;
    options.errorDomain = kVqZipArchiveErrorDomain;
    options.overwrite = overwrite;
    options.limits = ZKOSArchiveExtractionLimits::current();
    options.logPrefix = "[VqZipArchive]";
    options.archiveBytes = ZKOSArchiveVolumeSet::sizeOf(archive->paths);
    options.cancelled = cancelled;
    auto writer = ZKOSArchiveExtractionWriter::open(destination, options);
    if (writer.isError())
        return fail(writer.releaseError());
    Extraction extraction(*writer.value(), preserveAttributes, password);
    auto result = extraction.run(archive->zip.get(), { archive->paths, -1 });
    if (result.isError()) {
        if (skippedEntries)
            *skippedEntries = writer.value()->skippedEntries();
        writer.value()->rollback();
        return fail(result.releaseError());
    }
    // The commit may skip more: an entry that would go through a link in an existing
    // destination.
    auto committed = writer.value()->commit();
    if (skippedEntries)
        *skippedEntries = writer.value()->skippedEntries();
    if (committed.isError())
        return fail(committed.releaseError());
    return true;
}
