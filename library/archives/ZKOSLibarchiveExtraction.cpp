/*
 * Extracts rar, 7z, tar, gzip and zip archives through libarchive, handing the entries to a writer
 * that puts them on disk. All formats pass through one loop, extractEntries, which takes an opened
 * handle and a Context with the rules of that run. extract finds the volumes, opens them, runs the
 * loop and then commits, or rolls back when the loop fails; extractZip only runs the loop and
 * leaves both to the owner of the writer. Gzip data is inflated on a second thread and reaches
 * libarchive as a plain stream. The other zip functions open the archive afresh for each question.
 */
#include "library/archives/ZKOSLibarchiveExtraction.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSArchiveExtractionWriter.h"
#include "library/archives/ZKOSArchiveVolumeSet.h"
#include "library/archives/ZKOSRar4Blocks.h"
#include "library/archives/ZKOSZipUnicodePaths.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/TextEncoding.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace ZKOSLibarchiveExtraction {

namespace {

// libarchive's read block, and the gzip stream's input and output buffers.
constexpr size_t kBlockSize = 65536;
// How much of an encrypted zip entry the password test reads: enough to run the
// decryption's check.
constexpr size_t kPasswordProbeBytes = 10;

// libarchive converts entry names through the thread's locale, and the process may run
// in "C", where no name outside ASCII converts. This thread reads under UTF-8 while
// the scope lasts; nothing else in the process is touched.
class Utf8LocaleScope {
public:
    // A null result, as on a system with no C.UTF-8, leaves the thread's locale alone; decodedText
    // then still has the other forms of a name to try.
    Utf8LocaleScope()
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0)))
    {
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~Utf8LocaleScope()
    {
        // The earlier locale is put back first, because freeing one the thread still uses is
        // undefined.
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    // A copy would restore and free the same locale twice.
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    locale_t m_locale;
    locale_t m_previous {};
};

// A wide name (UTF-32 here) as UTF-8; nothing for a code point that is not a character.
std::optional<std::string> utf8FromWide(const wchar_t* wide)
{
    // The range of each code point decides its byte count: U+00E9 gives C3 A9, U+4E2D gives E4 B8
    // AD and U+1F600 gives F0 9F 98 80. One bad code point rejects the whole name instead of
    // leaving a shortened one.
    std::string text;
    for (; *wide; ++wide) {
        auto code = static_cast<uint32_t>(*wide);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// A name or link target from the forms libarchive offers: the locale's (UTF-8 here, or
// the raw bytes it could not convert, read as UTF-8 else GB 18030), its UTF-8 form, its
// wide form. Nothing when none can be had.
template <typename Narrow, typename Utf8, typename Wide>
std::optional<std::string> decodedText(archive_entry* entry, Narrow narrow, Utf8 utf8, Wide wide)
{
    // The first form that is present and not empty decides. The narrow one leads because only it
    // can hold the raw bytes that the GB 18030 reading needs.
    if (const char* bytes = narrow(entry); bytes && *bytes)
        return ZKStringFormat::stringWithUTF8ORGBKString(bytes);
    if (const char* text = utf8(entry); text && *text)
        return std::string(text);
    if (const wchar_t* text = wide(entry); text && *text)
        return utf8FromWide(text);
    return std::nullopt;
}

std::optional<std::string> entryName(archive_entry* entry)
{
    return decodedText(entry, archive_entry_pathname, archive_entry_pathname_utf8, archive_entry_pathname_w);
}

std::optional<std::string> hardLinkTarget(archive_entry* entry)
{
    // Whether the entry is a hard link is settled apart from whether its target can be decoded. An
    // undecodable target gives an empty string, not nothing, so the loop still treats the entry as
    // a link and does not write it as a file.
    if (!archive_entry_hardlink(entry) && !archive_entry_hardlink_w(entry) && !archive_entry_hardlink_utf8(entry))
        return std::nullopt;
    return decodedText(entry, archive_entry_hardlink, archive_entry_hardlink_utf8, archive_entry_hardlink_w).value_or(std::string {});
}

std::string linkTarget(archive_entry* entry)
{
    return decodedText(entry, archive_entry_symlink, archive_entry_symlink_utf8, archive_entry_symlink_w).value_or(std::string {});
}

struct ArchiveCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// Call it before the handle is freed or used again, since the message belongs to the handle. The
// fallback is used when there is no handle or no message.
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
// which libarchive's own gzip filter leaves unchecked. A thread of its own inflates a
// few blocks ahead of the reader, so the tar's files are written while the next bytes
// are inflated.
class GzipStream {
public:
    // Takes ownership of the descriptor, which the destructor closes even if start failed or was
    // not called.
    explicit GzipStream(int fd)
        : m_fd(fd)
    {
    }

    // Stops the thread before anything it uses goes away. The flag is set under the mutex, so the
    // thread cannot miss it between its test and its sleep. A block being inflated is finished
    // first; zlib's state and the descriptor are released only after the join, as the thread uses
    // both without a lock.
    ~GzipStream()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_zlibReady)
            inflateEnd(&m_zlib);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool start()
    {
        // 15 asks for the largest window, and the added 16 makes zlib accept only the gzip
        // wrapper, whose trailer holds the CRC and length.
        if (inflateInit2(&m_zlib, 15 + 16) != Z_OK)
            return false;
        m_zlibReady = true;
        m_thread = std::thread([this] { produce(); });
        return true;
    }

    // libarchive's read callback, run on the extracting thread; it waits for a block or the end.
    // Ready blocks go out before the error is looked at, so those completed ahead of a damaged
    // spot still reach the reader. 0 means the end and -1 an error, whose text is left on the
    // handle for readError.
    static la_ssize_t read(archive* handle, void* state, const void** buffer)
    {
        auto* stream = static_cast<GzipStream*>(state);
        std::unique_lock lock(stream->m_mutex);
        stream->m_changed.wait(lock, [&] { return !stream->m_ready.empty() || stream->m_ended; });
        if (stream->m_ready.empty()) {
            if (stream->m_error.empty())
                return 0;
            archive_set_error(handle, stream->m_errorCode, "%s", stream->m_error.c_str());
            return -1;
        }
        // Kept until the next call, as libarchive reads from it until then; the one
        // before goes back for reuse (fresh megabytes would each be faulted in).
        if (!stream->m_current.empty())
            stream->m_spare.push_back(std::move(stream->m_current));
        stream->m_current = std::move(stream->m_ready.front());
        stream->m_ready.pop_front();
        lock.unlock();
        // The inflating thread may be waiting for room in the queue, which the block just taken
        // has made.
        stream->m_changed.notify_all();
        *buffer = stream->m_current.data();
        return static_cast<la_ssize_t>(stream->m_current.size());
    }

private:
    // Blocks inflated ahead of the reader, at most.
    static constexpr size_t kAhead = 8;
    static constexpr size_t kInflateBlock = 128 << 10;

    // False means a read error, with errno holding the cause. The end of the file returns true
    // with avail_in at 0, and m_inputEnded is what tells inflateInto about it. An interrupted read
    // is tried again.
    bool refill()
    {
        while (true) {
            ssize_t got = ::read(m_fd, m_input.data(), m_input.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                m_inputEnded = true;
                return got == 0;
            }
            m_zlib.next_in = m_input.data();
            m_zlib.avail_in = static_cast<uInt>(got);
            return true;
        }
    }

    // Fills block with what comes next; empty at the end; an error text on failure.
    std::string inflateInto(std::vector<unsigned char>& block, int& code)
    {
        // zlib needs the full size to write into; a reused block that is still full size is not
        // zeroed again.
        block.resize(kInflateBlock);
        size_t filled = 0;
        z_stream& z = m_zlib;
        while (!m_finished && filled < block.size()) {
            if (z.avail_in == 0 && !m_inputEnded && !refill()) {
                code = errno;
                return "gzip: the file cannot be read";
            }
            z.next_out = block.data() + filled;
            // zlib gets only the free tail, so one block may hold the end of one member and the
            // start of the next. With 31072 of the 131072 bytes still free afterwards, filled
            // becomes 100000.
            z.avail_out = static_cast<uInt>(block.size() - filled);
            int result = inflate(&z, Z_NO_FLUSH);
            filled = block.size() - z.avail_out;
            if (result == Z_STREAM_END) {
                // Another member may follow; only the end of the file ends the stream.
                if (z.avail_in == 0 && !m_inputEnded)
                    refill();
                // Bytes left over begin the next member. inflateReset keeps next_in and avail_in,
                // so they are read from where the last member stopped.
                if (z.avail_in == 0)
                    m_finished = true;
                else
                    inflateReset(&z);
            } else if (result == Z_BUF_ERROR && z.avail_in == 0 && m_inputEnded) {
                // No input is left and the member has not ended, so the file is cut short. An
                // empty file ends here too, as its first refill finds nothing.
                code = EINVAL;
                return "gzip: unexpected end of data";
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                // Z_BUF_ERROR by itself is no damage: it says that no progress was possible, and
                // the next round refills the input.
                code = EINVAL;
                return std::string("gzip: ") + (z.msg ? z.msg : "damaged data");
            }
        }
        // Cut to what was written, which may be nothing: once m_finished is set the loop is not
        // entered, and produce takes the empty block as the end.
        block.resize(filled);
        return {};
    }

    // Runs on the inflating thread: waits for room, takes a used buffer if there is one, inflates
    // without holding the lock, then publishes the result under it. A block is begun only with at
    // most seven ready and one with the reader, so no more than nine buffers of 128 KiB exist.
    void produce()
    {
        while (true) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopping || m_ready.size() < kAhead; });
                if (m_stopping)
                    return;
            }
            std::vector<unsigned char> block;
            {
                std::lock_guard lock(m_mutex);
                if (!m_spare.empty()) {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            int code = 0;
            std::string error = inflateInto(block, code);
            {
                std::lock_guard lock(m_mutex);
                // Text, code and end flag change under one lock, so a reader that sees the end
                // also sees its cause.
                if (!error.empty()) {
                    m_error = std::move(error);
                    m_errorCode = code;
                    m_ended = true;
                } else if (block.empty()) {
                    m_ended = true;
                } else {
                    m_ready.push_back(std::move(block));
                }
            }
            m_changed.notify_all();
            // Read without the lock, as this thread alone writes m_ended.
            if (m_ended)
                return;
        }
    }

    int m_fd;
    // The inflating thread's own.
    z_stream m_zlib {};
    bool m_zlibReady { false };
    bool m_inputEnded { false };
    bool m_finished { false };
    std::vector<unsigned char> m_input = std::vector<unsigned char>(kBlockSize);
    // The reader's own.
    std::vector<unsigned char> m_current;
    std::mutex m_mutex;
    // Serves both directions: the reader waits for a block or the end, the inflating thread for
    // room or the stop flag.
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    std::deque<std::vector<unsigned char>> m_ready;
    std::vector<std::vector<unsigned char>> m_spare;
    bool m_ended { false };
    bool m_stopping { false };
    std::string m_error;
    int m_errorCode { 0 };
    std::thread m_thread;
};

// The stream outlives the handle that reads from it.
struct Opened {
    // Members are destroyed in reverse order, so it has to be declared before the handle.
    std::unique_ptr<GzipStream> gzip;
    ArchiveHandle handle;
};

// Opens the volumes as one archive; the list must not be empty, as the gzip branch takes its first
// element. Only the readers a format may need are enabled, so a file of another kind is refused
// instead of being read as what it really is.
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
        // The raw reader takes any content but bids lowest, so a tar inside the gzip is still read
        // as a tar and other content becomes a single file. No gzip filter is enabled, because
        // GzipStream delivers inflated bytes.
        archive_read_support_format_tar(handle);
        archive_read_support_format_raw(handle);
        break;
    case Format::TarGzip:
        // Without the raw reader, gzip data that holds no tar is an error here and not a file.
        archive_read_support_format_tar(handle);
        break;
    }
    if (format == Format::Gzip || format == Format::TarGzip) {
        int fd = ::open(volumes.front().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return tov::Error::fromErrno(errno, volumes.front());
        opened.gzip = std::make_unique<GzipStream>(fd);
        // Has to come before archive_read_open: with no thread running, the read callback would
        // wait for ever.
        if (!opened.gzip->start())
            return readError(nullptr, "gzip: zlib cannot start");
        // There is no close callback, as the stream closes its descriptor itself.
        if (archive_read_open(handle, opened.gzip.get(), nullptr, &GzipStream::read, nullptr) != ARCHIVE_OK)
            return readError(handle);
        return opened;
    }
    std::vector<const char*> names;
    for (auto& volume : volumes)
        names.push_back(volume.c_str());
    // The null ends the list for libarchive, which reads the files in this order as one stream.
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
    // A file called just ".gz" keeps its name, which would otherwise become empty. "notes.txt.GZ"
    // gives "notes.txt".
    if (name.size() > 3) {
        if (ZKFileManagerPaths::lowercased(std::string_view(name).substr(name.size() - 3)) == ".gz")
            return name.substr(0, name.size() - 3);
    }
    return name;
}

// What one run of the loop reads: the format's rules, and for a zip its password, its
// attributes choice and who hears of the zips it writes.
struct Context {
    Format format { Format::Tar };
    bool zip { false };
    bool preserveAttributes { true };
    std::string archivePath;
    // Looked up by the loop's header index, which counts folders and skipped entries too. Filled
    // for Format::Rar only.
    std::vector<uint32_t> rar4Checksums;
    std::function<void(const std::string&)> zipWritten;
    // A zip's Unicode Path names from the central directory, which libarchive does not
    // read, looked up once and only when a stored name is not UTF-8.
    const ZipSource* zipSource { nullptr };
    mutable std::optional<std::map<std::string, std::string>> unicodePaths;

    std::string zipName(const std::string& stored) const
    {
        // A zip run must have set zipSource before the loop starts, as it is used here without a
        // test. Until the first lookup, names are judged against an empty map.
        if (!unicodePaths && !tov::TextEncoding::isValidUTF8(stored))
            unicodePaths = zipSource->fd >= 0 ? ZKOSZipUnicodePaths::read({ zipSource->fd }) : ZKOSZipUnicodePaths::readPaths(zipSource->paths);
        return ZKOSZipUnicodePaths::nameFor(stored, unicodePaths ? *unicodePaths : std::map<std::string, std::string> {});
    }
};

// word must be given in lowercase, since only the text is lowered.
bool contains(std::string_view text, std::string_view word)
{
    auto lowered = ZKFileManagerPaths::lowercased(text);
    return lowered.find(word) != std::string::npos;
}

// A zip entry's data that could not be read, in the zip class's terms.
tov::Error zipDataError(archive* handle)
{
    // The message is searched for words because the result code does not tell these cases apart. A
    // missing and a wrong passphrase both count as a wrong password; a message with neither word
    // is reported as a checksum failure.
    const char* text = archive_error_string(handle);
    std::string message = text ? text : "";
    if (contains(message, "passphrase"))
        return ZKOSArchiveErrors::zipWrongPassword();
    if (contains(message, "unsupported"))
        return ZKOSArchiveErrors::zip(-2, kVqZipEntryOpenFailedText + std::string(": ") + message);
    return ZKOSArchiveErrors::zip(-3, kVqZipChecksumFailedText);
}

bool hasZipExtension(std::string_view path)
{
    // Looks for the last dot or slash, whichever comes later, so "a/b.ZIP" is a zip while
    // "a.zip/readme" is not.
    auto dot = path.find_last_of("./");
    return dot != std::string_view::npos && path[dot] == '.' && ZKFileManagerPaths::lowercased(path.substr(dot + 1)) == "zip";
}

// Copies the entry's data from libarchive's own buffers (no copy of ours); checksum,
// when given, receives the data's CRC-32. The holes of a sparse entry are written as
// zeros, so the file is whole and the limits count them.
tov::ErrorOr<void> copyData(archive* handle, const Context& context, ZKOSArchiveExtractionWriter& writer, ZKOSArchiveExtractionWriter::File& file, uLong* checksum)
{
    static const std::vector<char> zeros(kBlockSize);
    int64_t position = 0;
    while (true) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int result = archive_read_data_block(handle, &block, &size, &offset);
        if (result == ARCHIVE_EOF)
            return {};
        // A warning lets the copy go on; only the codes below it, failed and fatal, end it.
        if (result < ARCHIVE_WARN)
            return context.zip ? zipDataError(handle) : readError(handle);
        // offset is where the block belongs in the file, position how far the file is written.
        // From position 0 to offset 100000 the loop writes 65536 zeros, then 34464. The checksum
        // takes them in as well, so that it covers the bytes of the file and not just the stored
        // ones.
        while (position < offset) {
            size_t gap = static_cast<size_t>(std::min<int64_t>(offset - position, static_cast<int64_t>(zeros.size())));
            if (checksum)
                *checksum = crc32(*checksum, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(gap));
            TRY(writer.write(file, zeros.data(), gap));
            position += static_cast<int64_t>(gap);
        }
        if (checksum)
            *checksum = crc32(*checksum, static_cast<const Bytef*>(block), static_cast<uInt>(size));
        TRY(writer.write(file, block, size));
        position += static_cast<int64_t>(size);
    }
}

// Handles entries in archive order and returns at the first error without undoing anything; that
// is left to the writer's owner. An entry can be skipped with a bare continue, since libarchive
// passes over unread data when the next header is asked for.
tov::ErrorOr<void> extractEntries(archive* handle, const Context& context, ZKOSArchiveExtractionWriter& writer)
{
    archive_entry* entry = nullptr;
    for (size_t index = 0;; ++index) {
        int result = archive_read_next_header(handle, &entry);
        if (result == ARCHIVE_EOF)
            return {};
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            // libarchive recognises the format only when the first header is read, so a failure
            // there means the zip cannot be opened (-1). A later one means that its listing is
            // damaged (-3).
            if (context.zip)
                return index == 0 ? ZKOSArchiveErrors::zip(-1, kVqZipOpenFailedText) : ZKOSArchiveErrors::zip(-3, kVqZipInfoFailedText);
            // Encrypted headers make the header read itself fail, so the question is asked here as
            // well as for each entry below. A negative answer means libarchive cannot tell, hence
            // the comparison with 0.
            if (canBeEncrypted(context.format) && archive_read_has_encrypted_entries(handle) > 0)
                return encryptionUnsupported(context.format);
            return readError(handle);
        }
        // Comes before any choice about the entry, so skipped ones count too.
        TRY(writer.countEntry());
        if (!context.zip && canBeEncrypted(context.format) && archive_entry_is_encrypted(entry))
            return encryptionUnsupported(context.format);
        // An entry from the raw reader carries no name or type of the packed file, so the name is
        // taken from the archive's and the type is set to a regular file.
        bool rawFile = !context.zip && context.format == Format::Gzip && archive_format(handle) == ARCHIVE_FORMAT_RAW;
        std::optional<std::string> decoded;
        if (rawFile)
            decoded = plainGzipName(context.archivePath);
        else if (const char* stored = context.zip ? archive_entry_pathname(entry) : nullptr; stored && *stored)
            decoded = context.zipName(stored);
        else
            decoded = entryName(entry);
        if (!decoded) {
            writer.skipEntry(ZKOSArchiveExtractionWriter::unnamedEntry(index), "its name cannot be read");
            continue;
        }
        std::string name = std::move(*decoded);
        auto type = rawFile ? AE_IFREG : archive_entry_filetype(entry);
        // The trailing "\" has to be looked for before the replacement below: "a\b\" is taken as a
        // folder and then becomes "a/b/".
        if (context.zip) {
            // Zips written on Windows may separate folders with "\".
            if (!name.empty() && name.back() == '\\')
                type = AE_IFDIR;
            std::replace(name.begin(), name.end(), '\\', '/');
        }
        std::optional<time_t> date;
        // An entry without a stored time passes no date, as libarchive's value would then be 0,
        // the year 1970.
        if (context.preserveAttributes && archive_entry_mtime_is_set(entry))
            date = archive_entry_mtime(entry);
        // Has to come before the switch, which would otherwise handle a hard link by its stated
        // type and lose the target.
        if (auto hardLink = context.zip ? std::nullopt : hardLinkTarget(entry)) {
            TRY(writer.makeHardLinkCopy(name, *hardLink));
            continue;
        }
        switch (type) {
        case AE_IFDIR:
            TRY(writer.makeFolder(name, date));
            break;
        case AE_IFLNK:
            TRY(writer.makeSymbolicLink(name, linkTarget(entry)));
            break;
        case AE_IFREG: {
            // Raw entries and runs without attributes get 0644, so stored execute bits do not
            // carry over.
            uint32_t mode = rawFile || !context.preserveAttributes ? 0644 : static_cast<uint32_t>(archive_entry_perm(entry));
            auto file = TRY(writer.beginFile(name, mode, date));
            // No file means the writer did not take the entry; its data stays unread and the loop
            // moves on.
            if (file) {
                // Only the older RAR format is compared, as RAR 5 has a format code of its own.
                // Since index counts headers, the table has to line up with headers and not just
                // with files.
                bool checked = archive_format(handle) == ARCHIVE_FORMAT_RAR && index < context.rar4Checksums.size();
                // Starts at 0, which is also the CRC-32 of no data, so an empty entry can be
                // compared without a read.
                uLong checksum = crc32(0, nullptr, 0);
                // An empty entry has no data to read; libarchive's LZMA reader even
                // fails on the empty stream some writers store for it.
                if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) != 0)
                    TRY(copyData(handle, context, writer, *file, checked ? &checksum : nullptr));
                if (checked && checksum != context.rar4Checksums[index]) {
                    return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorUnreadable,
                        "RAR: the checksum of " + tov::DisplayText::quoted(name) + " does not match");
                }
                // Comes after the checksum has agreed and before zipWritten is called, so the
                // listener hears only of finished files.
                TRY(writer.finishFile(*file));
                if (context.zip && context.zipWritten && hasZipExtension(file->relativePath()))
                    context.zipWritten(file->relativePath());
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

// The archive is opened before the writer, so a missing volume or an unreadable file returns
// before there is anything to roll back. Once the loop has run, its result decides between commit
// and rollback.
tov::ErrorOr<void> extract(const Request& request, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries)
{
    if (skippedEntries)
        skippedEntries->clear();
    if (request.archivePath.empty() || request.destination.empty())
        return ZKOSArchiveErrors::make(kZKOSArchiveErrorDomain, kZKOSArchiveErrorInvalidArguments, "received invalid argument(s)");
    // Held until the function returns, because names are converted while the headers are being
    // read.
    Utf8LocaleScope locale;
    auto set = TRY(ZKOSArchiveVolumeSet::discover(request.archivePath, volumeFormat(request.format), kZKOSArchiveErrorDomain));
    TRY(set.checkLastVolume(kZKOSArchiveErrorDomain));
    auto opened = TRY(openArchive(set.paths(), request.format));

    ZKOSArchiveExtractionWriter::Options options;
    options.errorDomain = kZKOSArchiveErrorDomain;
    options.overwrite = request.overwrite;
    options.limits = ZKOSArchiveExtractionLimits::current();
    options.logPrefix = "[ZKOSArchive]";
    options.archiveBytes = ZKOSArchiveVolumeSet::sizeOf(set.paths());
    options.cancelled = request.cancelled;
    auto writer = TRY(ZKOSArchiveExtractionWriter::open(request.destination, options));
    Context context;
    context.format = request.format;
    context.archivePath = request.archivePath;
    if (request.format == Format::Rar)
        context.rar4Checksums = ZKOSRar4Blocks::entryChecksums(set.paths());
    auto result = extractEntries(opened.handle.get(), context, *writer);
    // The skipped entries are handed out on failure too, so the caller can show what had been
    // passed over by then.
    if (result.isError()) {
        if (skippedEntries)
            *skippedEntries = writer->skippedEntries();
        writer->rollback();
        return result;
    }
    // The commit may skip more: an entry that would go through a link in an existing
    // destination.
    auto committed = writer->commit();
    if (skippedEntries)
        *skippedEntries = writer->skippedEntries();
    return committed;
}

bool extractReportingError(const Request& request, tov::Error* error, std::vector<ZKOSArchiveSkippedEntry>* skippedEntries)
{
    // Both pointers may be null; error is written on failure only, so a caller must go by the
    // returned bool.
    auto result = extract(request, skippedEntries);
    if (!result.isError())
        return true;
    if (error)
        *error = result.releaseError();
    return false;
}

namespace {

// A descriptor that is not negative wins over the paths. Success here does not yet show that the
// file is a zip; that comes with the first header.
tov::ErrorOr<ArchiveHandle> openZip(const ZipSource& source, const std::string& password)
{
    ArchiveHandle handle(archive_read_new());
    if (!handle)
        return ZKOSArchiveErrors::zip(-1, kVqZipOpenFailedText);
    // The seekable reader takes the central directory for the truth, as the zip format
    // does: it finds the archive after a self-extractor's stub and across gaps.
    archive_read_support_format_zip_seekable(handle.get());
    // libarchive refuses an empty passphrase, so none is added; reading encrypted data then fails
    // with a message that names the passphrase.
    if (!password.empty())
        archive_read_add_passphrase(handle.get(), password.c_str());
    int result;
    if (source.fd >= 0) {
        // Read and seeked by libarchive; the descriptor stays the caller's.
        result = archive_read_open_fd(handle.get(), source.fd, kBlockSize);
    } else {
        std::vector<const char*> names;
        for (auto& path : source.paths)
            names.push_back(path.c_str());
        names.push_back(nullptr);
        result = archive_read_open_filenames(handle.get(), names.data(), kBlockSize);
    }
    if (result != ARCHIVE_OK)
        return ZKOSArchiveErrors::zip(-1, kVqZipOpenFailedText);
    return handle;
}

// Rewinds a nested zip's descriptor, which an earlier reader may have moved.
void rewind(const ZipSource& source)
{
    // A source given by paths needs no rewind, as each open starts at the beginning.
    if (source.fd >= 0)
        lseek(source.fd, 0, SEEK_SET);
}

}

// Runs the shared loop under the zip rules. The writer is neither committed nor rolled back here,
// so one writer can take in several zips. The source must last for the whole call, as the Context
// only points to it.
tov::ErrorOr<void> extractZip(ZKOSArchiveExtractionWriter& writer, const ZipSource& source, const std::string& password,
    bool preserveAttributes, const std::function<void(const std::string& relativePath)>& zipWritten)
{
    Utf8LocaleScope locale;
    rewind(source);
    auto handle = TRY(openZip(source, password));
    Context context;
    context.zip = true;
    context.preserveAttributes = preserveAttributes;
    context.zipWritten = zipWritten;
    context.zipSource = &source;
    return extractEntries(handle.get(), context, writer);
}

// Reads one header, since opening alone does not check the format. A zip with no entries gives the
// end of the archive there and so counts as one that cannot be opened.
bool canOpenZip(const ZipSource& source)
{
    rewind(source);
    auto handle = openZip(source, {});
    archive_entry* entry = nullptr;
    if (handle.isError())
        return false;
    int result = archive_read_next_header(handle->get(), &entry);
    return result == ARCHIVE_OK || result == ARCHIVE_WARN;
}

// Needs no password, as it reads headers and no data, and stops at the first encrypted entry.
// False also covers a source that cannot be opened and a listing that breaks off.
bool zipHasEncryptedEntries(const ZipSource& source)
{
    rewind(source);
    auto handle = openZip(source, {});
    if (handle.isError())
        return false;
    archive_entry* entry = nullptr;
    while (true) {
        int result = archive_read_next_header(handle->get(), &entry);
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
            return false;
        if (archive_entry_is_encrypted(entry))
            return true;
    }
}

// Tries the password on the first encrypted regular file and lets that one decide. No value means
// no verdict: the zip cannot be opened or read, or the data failed for a reason other than the
// passphrase. With no such file in the zip, any password gives true.
std::optional<bool> zipPasswordOpens(const ZipSource& source, const std::string& password)
{
    rewind(source);
    auto handle = openZip(source, password);
    if (handle.isError())
        return std::nullopt;
    archive_entry* entry = nullptr;
    while (true) {
        int result = archive_read_next_header(handle->get(), &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
            return std::nullopt;
        // Folders and links are passed over, since the probe needs the data of a regular file.
        if (!archive_entry_is_encrypted(entry) || archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // Success means only that the first bytes could be read, not that the whole entry's
        // checksum holds. A result of 0 bytes counts as success too.
        char probe[kPasswordProbeBytes];
        if (archive_read_data(handle->get(), probe, sizeof probe) >= 0)
            return true;
        if (contains(archive_error_string(handle->get()) ? archive_error_string(handle->get()) : "", "passphrase"))
            return false;
        return std::nullopt;
    }
}

}
