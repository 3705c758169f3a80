/*
 * Splits a list of entries into pieces, compresses the pieces on worker threads and writes the
 * finished zip from the calling thread. Workers claim pieces in order but may finish them in
 * another; a ring of slots, guarded by one mutex and one condition variable, hands them back in
 * sequence. Encryption, joining the CRCs and all output happen on the calling thread, since each
 * depends on what came before. Local headers and data go out entry by entry while central records
 * collect in memory, then the directory and end records follow. An error from a worker or a write
 * ends the run early and may leave a partial archive in the descriptor.
 */
#include "library/archives/ZKOSParallelZipWriter.h"

#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSWinZipAesEncryptor.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

// A large file is deflated in pieces of this size, each on any core.
constexpr size_t kPiece = 1 << 20;
// Deflate's window: what a piece takes from the one before it.
constexpr size_t kDictionary = 32768;
constexpr int kLevel = 6;
// The writer gathers this much before it writes.
constexpr size_t kOutputBuffer = 4 << 20;
constexpr size_t kMaxThreads = 8;
// Pieces in flight per worker: enough to keep every core busy behind the writer.
constexpr size_t kPiecesPerThread = 4;
// An entry this large gets Zip64 sizes in its local header, which is written before
// its compressed size is known.
constexpr uint64_t kZip64LocalThreshold = 0xF0000000ull;
// In a 32-bit size or offset field this value means that the real one is in the Zip64 extra field.
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kMethodStore = 0;
constexpr uint16_t kMethodDeflate = 8;
// Stands in the header's method field of an encrypted entry; the method the data was compressed
// with moves into the AES extra field.
constexpr uint16_t kMethodWinZipAes = 99;

using Entry = ZKOSParallelZipWriter::Entry;

// Also used for zlib failures, which set no errno: callers pass ENOMEM or EIO for those.
tov::Error writeFailed(int err)
{
    return ZKOSArchiveErrors::make(kVqZipArchiveErrorDomain, kZKOSArchiveErrorWriteFailed,
        std::string(kZKOSArchiveWriteFailedText) + ": " + tov::Error::fromErrno(err, {}).localizedDescription());
}

tov::Error sourceFailed(const std::string& path, const char* why)
{
    return ZKOSArchiveErrors::make(kVqZipArchiveErrorDomain, kZKOSArchiveErrorUnreadable, "\"" + path + "\" " + why);
}

// Zip fields are little-endian, so the low byte goes first whatever the machine's byte order.
// put32 and put64 build on this: 0x04034B50 comes out as 50 4B 03 04.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put64(std::string& out, uint64_t value)
{
    put32(out, static_cast<uint32_t>(value));
    put32(out, static_cast<uint32_t>(value >> 32));
}

// A value of exactly 0xFFFFFFFF counts as too large, because it would read as the marker.
// centralRecord uses the same >= test, so a marker and its Zip64 value appear together.
uint32_t saturated(uint64_t value)
{
    return value >= kSaturated32 ? kSaturated32 : static_cast<uint32_t>(value);
}

// MS-DOS time (low half) and date (high half) in local time, as zip tools read them.
uint32_t dosDateTime(int64_t seconds)
{
    time_t time = static_cast<time_t>(seconds);
    struct tm local { };
    // The format's years start at 1980; an earlier or unconvertible time becomes 1 January 1980,
    // 00:00 (month 1 in bit 21, day 1 in bit 16).
    if (!localtime_r(&time, &local) || local.tm_year < 80)
        return (1 << 21) | (1 << 16);
    // Seven bits of year, four of month, five of day; the clock below counts in two-second steps.
    // 2024-03-15 13:45:30 gives date 0x586F and clock 0x6DAF.
    uint32_t date = static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    uint32_t clock = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | clock;
}

// Pure ASCII reads the same either way and needs no flag. A name that is not valid UTF-8 is
// written as it is, without the flag, so readers are not promised an encoding it lacks.
bool needsUtf8Flag(const std::string& name)
{
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && tov::TextEncoding::isValidUTF8(name);
}

// One piece of one entry's data.
struct Piece {
    size_t entry { 0 };
    uint64_t offset { 0 };
    size_t length { 0 };
    // The first piece brings the entry's encryptor; the last one finishes the Deflate stream and
    // ends writeTo's loop for the entry. A single-piece entry has both set.
    bool first { true };
    bool last { true };
};

// What a worker hands to the writer. The CRC and inputLength describe the uncompressed bytes,
// which crc32_combine needs; encryptor is set only on the first piece of an entry with a password.
struct Done {
    std::string bytes;
    uint32_t crc { 0 };
    uint64_t inputLength { 0 };
    std::unique_ptr<ZKOSWinZipAesEncryptor> encryptor;
};

// Gives the pieces in entry order and at least one per entry, even for a folder or an empty file,
// because writeTo takes one before it looks at anything else. A compressed file of 2.5 MiB becomes
// pieces at 0, 1 MiB and 2 MiB, the last 0.5 MiB long.
std::vector<Piece> piecesOf(const std::vector<Entry>& entries)
{
    std::vector<Piece> pieces;
    for (size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        uint64_t size = entry.kind == Entry::Kind::File ? entry.size : entry.kind == Entry::Kind::Data ? entry.data.size()
                                                                                                       : 0;
        if (entry.kind != Entry::Kind::File || !entry.compress || size <= kPiece) {
            pieces.push_back({ index, 0, static_cast<size_t>(size), true, true });
            continue;
        }
        // The size is above kPiece here, so there are at least two pieces. An exact multiple
        // leaves no empty piece at the end: 2 MiB gives two, the second marked last.
        for (uint64_t offset = 0; offset < size; offset += kPiece) {
            size_t length = static_cast<size_t>(std::min<uint64_t>(kPiece, size - offset));
            pieces.push_back({ index, offset, length, offset == 0, offset + length == size });
        }
    }
    return pieces;
}

// Reads exactly count bytes or fails; short reads are continued. An early end of file is an error
// because the piece's length was fixed beforehand from the entry's recorded size.
tov::ErrorOr<void> readFully(int fd, char* into, size_t count, uint64_t offset, const std::string& path)
{
    while (count > 0) {
        ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return sourceFailed(path, "cannot be read");
        if (got == 0)
            return sourceFailed(path, "became shorter while it was zipped");
        into += got;
        count -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return {};
}

// Runs on a worker without the pipeline's lock. It changes nothing shared and opens its own
// descriptor for each piece, so pieces of one file can be read at the same time.
tov::ErrorOr<Done> compressPiece(const Entry& entry, const Piece& piece)
{
    Done done;
    std::string input;
    std::string dictionary;
    if (entry.kind == Entry::Kind::Data) {
        input = entry.data;
    } else if (entry.kind == Entry::Kind::File && piece.length > 0) {
        int fd = ::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return sourceFailed(entry.path, "cannot be opened");
        // One read covers the dictionary and the piece. The piece at 1,048,576 reads from
        // 1,015,808; the first piece has nothing before it and gets an empty dictionary.
        size_t before = static_cast<size_t>(std::min<uint64_t>(kDictionary, piece.offset));
        std::string bytes(before + piece.length, '\0');
        auto read = readFully(fd, bytes.data(), bytes.size(), piece.offset - before, entry.path);
        ::close(fd);
        if (read.isError())
            return read.releaseError();
        dictionary = bytes.substr(0, before);
        input = bytes.substr(before);
    }
    done.inputLength = input.size();
    // Covers the piece alone, not the dictionary, whose bytes were already counted in the piece
    // before.
    done.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
    if (entry.kind == Entry::Kind::Folder || !entry.compress) {
        done.bytes = std::move(input);
    } else {
        z_stream stream {};
        // Negative window bits make raw Deflate, without zlib's header and checksum, which is what
        // a zip entry holds.
        if (deflateInit2(&stream, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return writeFailed(ENOMEM);
        if (!dictionary.empty())
            deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
        // Deflate is called once, so the buffer must take all the output; the extra bytes leave
        // room for the empty block that a sync flush appends.
        done.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(done.bytes.data());
        stream.avail_out = static_cast<uInt>(done.bytes.size());
        // A piece before the last ends on a byte boundary without ending the stream.
        int result = deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
        size_t produced = done.bytes.size() - stream.avail_out;
        // For a piece that is not the last, zlib reports the stream as ended too soon; that is
        // expected here, so only deflate's own result is checked.
        deflateEnd(&stream);
        if (result != (piece.last ? Z_STREAM_END : Z_OK))
            return writeFailed(EIO);
        done.bytes.resize(produced);
    }
    if (piece.first && !entry.password.empty())
        done.encryptor = TRY(ZKOSWinZipAesEncryptor::create(entry.password));
    return done;
}

// The workers and the ring of pieces between them and the writer.
class Pipeline {
public:
    // Keeps references to both vectors, so they must outlive the pipeline and stay unchanged while
    // it runs.
    Pipeline(const std::vector<Entry>& entries, const std::vector<Piece>& pieces, size_t threads)
        : m_entries(entries)
        , m_pieces(pieces)
        , m_window(threads * kPiecesPerThread)
        , m_slots(m_window)
    {
        for (size_t i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    // Also the way out when writeTo returns early: workers finish the piece in hand, claim no more
    // and are joined. Results not yet taken are dropped.
    ~Pipeline()
    {
        {
            // Set under the mutex so that a worker about to wait cannot miss the change and sleep
            // through the join.
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The piece's result, once a worker has it; frees its slot for a later piece.
    tov::ErrorOr<Done> take(size_t index)
    {
        // Call with 0, 1, 2 and so on, each index once: the result is moved out, and a skipped
        // index would leave its slot occupied. A worker's error comes back here, in its piece's
        // turn.
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots[index % m_window];
        m_changed.wait(lock, [&] { return slot.index == index && slot.result; });
        tov::ErrorOr<Done> result = std::move(*slot.result);
        slot.result.reset();
        // Moves the window on by one. With 8 threads it is 32 pieces wide, so taking piece 0 lets
        // piece 32 start, which reuses slot 0.
        m_taken = index + 1;
        lock.unlock();
        // Workers and the writer wait on the same condition variable, so waking just one thread
        // could wake one that still cannot go on.
        m_changed.notify_all();
        return result;
    }

private:
    struct Slot {
        size_t index { SIZE_MAX };
        std::optional<tov::ErrorOr<Done>> result;
    };

    void work()
    {
        while (true) {
            size_t index;
            {
                std::unique_lock lock(m_mutex);
                // Holds workers within m_window pieces of the writer, which bounds the finished
                // results kept in memory and ensures that the slot for the claimed index has been
                // emptied.
                m_changed.wait(lock, [&] { return m_stopped || m_next >= m_pieces.size() || m_next < m_taken + m_window; });
                if (m_stopped || m_next >= m_pieces.size())
                    return;
                // Claimed under the lock, so no two workers get the same piece.
                index = m_next++;
            }
            const Piece& piece = m_pieces[index];
            auto result = compressPiece(m_entries[piece.entry], piece);
            {
                std::lock_guard lock(m_mutex);
                Slot& slot = m_slots[index % m_window];
                slot.index = index;
                slot.result = std::move(result);
            }
            m_changed.notify_all();
        }
    }

    const std::vector<Entry>& m_entries;
    const std::vector<Piece>& m_pieces;
    const size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    std::vector<Slot> m_slots;
    // Next piece to claim. m_taken <= m_next <= m_taken + m_window holds throughout.
    size_t m_next { 0 };
    size_t m_taken { 0 };
    bool m_stopped { false };
    std::vector<std::thread> m_threads;
};

// Gathers output and writes it at explicit offsets counted from 0, leaving the descriptor's own
// position alone. The descriptor is neither owned nor closed, and nothing is flushed on
// destruction: the last flush is writeEnd's.
class Output {
public:
    explicit Output(int fd)
        : m_fd(fd)
    {
    }

    uint64_t position() const { return m_written + m_buffer.size(); }

    tov::ErrorOr<void> append(std::string_view bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kOutputBuffer)
            TRY(flush());
        return {};
    }

    // Rewrites bytes already appended (a local header's sizes).
    tov::ErrorOr<void> patch(uint64_t at, const std::string& bytes)
    {
        // A header is appended in one call and a flush empties the whole buffer, so its bytes are
        // either all still here or all in the file. The replacement must have the same length, or
        // every later offset would shift.
        if (at >= m_written) {
            m_buffer.replace(static_cast<size_t>(at - m_written), bytes.size(), bytes);
            return {};
        }
        TRY(flush());
        if (::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size()))
            return writeFailed(errno);
        return {};
    }

    tov::ErrorOr<void> flush()
    {
        size_t done = 0;
        while (done < m_buffer.size()) {
            ssize_t wrote = ::pwrite(m_fd, m_buffer.data() + done, m_buffer.size() - done, static_cast<off_t>(m_written + done));
            if (wrote < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no errno, so it is reported as EIO instead of looping
            // forever.
            if (wrote <= 0)
                return writeFailed(wrote < 0 ? errno : EIO);
            done += static_cast<size_t>(wrote);
        }
        m_written += m_buffer.size();
        m_buffer.clear();
        return {};
    }

private:
    int m_fd;
    uint64_t m_written { 0 };
    std::string m_buffer;
};

// The values an entry's local header and central record share, kept in one place so that the two
// agree. aesField stays empty for an entry that is not encrypted.
struct Written {
    uint16_t versionNeeded { 20 };
    uint16_t flags { 0 };
    uint16_t method { kMethodStore };
    uint32_t dosTime { 0 };
    uint32_t crc { 0 };
    uint64_t compressedSize { 0 };
    uint64_t size { 0 };
    uint64_t localOffset { 0 };
    std::string aesField;
};

// The WinZip AES field: AE-1, "AE", 256-bit, and the real method.
std::string aesField(uint16_t method)
{
    std::string field;
    put16(field, 0x9901);
    // Length of what follows: version 2, vendor 2, strength 1, method 2. With the id and this
    // length the field takes 11 bytes.
    put16(field, 7);
    put16(field, 1);
    field += "AE";
    field += static_cast<char>(3);
    put16(field, method);
    return field;
}

// Called twice for an entry of several pieces, first with zero sizes and CRC, then to patch them.
// Its length depends only on the name, zip64 and the AES field, so those must not change in
// between.
std::string localHeader(const Entry& entry, const Written& written, bool zip64)
{
    std::string header;
    put32(header, 0x04034B50);
    put16(header, written.versionNeeded);
    put16(header, written.flags);
    put16(header, written.method);
    put32(header, written.dosTime);
    put32(header, written.crc);
    put32(header, zip64 ? kSaturated32 : static_cast<uint32_t>(written.compressedSize));
    put32(header, zip64 ? kSaturated32 : static_cast<uint32_t>(written.size));
    put16(header, static_cast<uint32_t>(entry.name.size()));
    // The Zip64 field takes 20 bytes: id 2, length 2 and two sizes of 8.
    put16(header, static_cast<uint32_t>((zip64 ? 20 : 0) + written.aesField.size()));
    header += entry.name;
    if (zip64) {
        put16(header, 0x0001);
        put16(header, 16);
        // The uncompressed size comes first here, the reverse of the 32-bit fields above.
        put64(header, written.size);
        put64(header, written.compressedSize);
    }
    header += written.aesField;
    return header;
}

// Unlike the local header, its Zip64 field holds only the values that do not fit, in the fixed
// order size, compressed size, offset. A 100-byte entry at 5 GiB gets just the offset, a 12-byte
// field.
std::string centralRecord(const Entry& entry, const Written& written)
{
    std::string zip64;
    if (written.size >= kSaturated32)
        put64(zip64, written.size);
    if (written.compressedSize >= kSaturated32)
        put64(zip64, written.compressedSize);
    if (written.localOffset >= kSaturated32)
        put64(zip64, written.localOffset);
    std::string extra;
    if (!zip64.empty()) {
        put16(extra, 0x0001);
        put16(extra, static_cast<uint32_t>(zip64.size()));
        extra += zip64;
    }
    extra += written.aesField;
    std::string record;
    put32(record, 0x02014B50);
    // Made on Unix (the external attributes hold its mode), zip format version 6.3.
    put16(record, (3 << 8) | 63);
    // Needing a Zip64 field raises the version to at least 45, while an encrypted entry keeps its
    // 51.
    put16(record, std::max<uint16_t>(written.versionNeeded, zip64.empty() ? 0 : 45));
    put16(record, written.flags);
    put16(record, written.method);
    put32(record, written.dosTime);
    put32(record, written.crc);
    put32(record, saturated(written.compressedSize));
    put32(record, saturated(written.size));
    put16(record, static_cast<uint32_t>(entry.name.size()));
    put16(record, static_cast<uint32_t>(extra.size()));
    // Comment length, starting disk and internal attributes, all unused.
    put16(record, 0);
    put16(record, 0);
    put16(record, 0);
    // The MS-DOS folder bit too, for readers that look only there.
    put32(record, (entry.mode << 16) | (entry.kind == Entry::Kind::Folder ? 0x10 : 0));
    put32(record, saturated(written.localOffset));
    record += entry.name;
    record += extra;
    return record;
}

// The Zip64 record and its locator come before the classic end record, and only when a value would
// not fit there. 65,535 entries already need them, since 0xFFFF is the marker for the count.
tov::ErrorOr<void> writeEnd(Output& output, uint64_t count, uint64_t directoryOffset, uint64_t directorySize)
{
    std::string end;
    if (count >= 0xFFFF || directoryOffset >= kSaturated32 || directorySize >= kSaturated32) {
        uint64_t recordOffset = output.position();
        put32(end, 0x06064B50);
        // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 × 8 = 44.
        put64(end, 44);
        put16(end, (3 << 8) | 63);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        // Written twice: entries on this disk, then in total, the same in a one-volume archive.
        put64(end, count);
        put64(end, count);
        put64(end, directorySize);
        put64(end, directoryOffset);
        put32(end, 0x07064B50);
        put32(end, 0);
        put64(end, recordOffset);
        put32(end, 1);
    }
    put32(end, 0x06054B50);
    put16(end, 0);
    put16(end, 0);
    put16(end, count >= 0xFFFF ? 0xFFFF : static_cast<uint32_t>(count));
    put16(end, count >= 0xFFFF ? 0xFFFF : static_cast<uint32_t>(count));
    put32(end, saturated(directorySize));
    put32(end, saturated(directoryOffset));
    put16(end, 0);
    TRY(output.append(end));
    return output.flush();
}

}

tov::ErrorOr<void> ZKOSParallelZipWriter::writeTo(int fd) const
{
    const std::vector<Piece> pieces = piecesOf(m_entries);
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    threads = std::max<size_t>(1, std::min(threads, pieces.size()));
    // Declared after pieces so that it is destroyed first; each early return below thus joins the
    // workers while the pieces still exist.
    Pipeline pipeline(m_entries, pieces, threads);
    Output output(fd);
    std::string directory;

    size_t next = 0;
    for (size_t index = 0; index < m_entries.size(); ++index) {
        const Entry& entry = m_entries[index];
        // next runs over all entries' pieces, so pieces[next - 1] is always the one just taken.
        Done first = TRY(pipeline.take(next++));
        const bool encrypted = first.encryptor != nullptr;
        const bool single = pieces[next - 1].last;
        // Decided from the uncompressed size, before the header. The threshold leaves 268,435,455
        // bytes below the 32-bit marker for data that grows under Deflate and for the encryption
        // overhead.
        const bool zip64Local = entry.kind == Entry::Kind::File && entry.size >= kZip64LocalThreshold;
        const uint16_t method = entry.kind != Entry::Kind::Folder && entry.compress ? kMethodDeflate : kMethodStore;

        Written written;
        written.method = encrypted ? kMethodWinZipAes : method;
        written.versionNeeded = encrypted ? 51 : zip64Local                 ? 45
            : method == kMethodDeflate || entry.kind == Entry::Kind::Folder ? 20
                                                                            : 10;
        written.flags = static_cast<uint16_t>((encrypted ? 0x0001 : 0) | (needsUtf8Flag(entry.name) ? 0x0800 : 0));
        written.dosTime = dosDateTime(entry.modificationTime);
        written.localOffset = output.position();
        if (encrypted)
            written.aesField = aesField(method);
        // A single piece is whole before its header goes out; a larger file's sizes and
        // CRC are written into its header once its last piece is.
        if (single) {
            written.crc = first.crc;
            written.size = first.inputLength;
            written.compressedSize = first.bytes.size() + (encrypted ? ZKOSWinZipAesEncryptor::kOverheadBytes : 0);
        }
        TRY(output.append(localHeader(entry, written, zip64Local)));
        // Moved out before first becomes piece, which later pieces overwrite; one encryptor must
        // see the entry's bytes in order.
        std::unique_ptr<ZKOSWinZipAesEncryptor> encryptor = std::move(first.encryptor);
        if (encryptor)
            TRY(output.append(encryptor->header()));
        uint64_t dataStart = output.position();
        uint32_t crc = first.crc;
        uint64_t size = first.inputLength;
        Done piece = std::move(first);
        while (true) {
            if (encryptor)
                TRY(encryptor->encrypt(piece.bytes.data(), piece.bytes.size()));
            TRY(output.append(piece.bytes));
            if (pieces[next - 1].last)
                break;
            piece = TRY(pipeline.take(next++));
            // Joins the CRCs without reading the data again; the length is that of the second
            // part, uncompressed.
            crc = static_cast<uint32_t>(crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.inputLength)));
            size += piece.inputLength;
        }
        if (encryptor)
            TRY(output.append(TRY(encryptor->finish())));
        if (!single) {
            written.crc = crc;
            written.size = size;
            // dataStart lies after the salt and verifier, so they are added back; the position
            // already includes what finish() appended.
            written.compressedSize = output.position() - dataStart + (encryptor ? ZKOSWinZipAesEncryptor::kSaltBytes + ZKOSWinZipAesEncryptor::kVerifierBytes : 0);
            TRY(output.patch(written.localOffset, localHeader(entry, written, zip64Local)));
        }
        directory += centralRecord(entry, written);
    }
    uint64_t directoryOffset = output.position();
    TRY(output.append(directory));
    return writeEnd(output, m_entries.size(), directoryOffset, directory.size());
}
