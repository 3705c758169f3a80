/*
 * Maps registry records to rows of one SQLite table over a single connection. shared() picks the
 * file for the current device and keeps one table object for it, while open() makes the connection
 * and puts the schema in place before anyone gets the table. The insert and the lookup each
 * prepare, bind, step and finalize their own statement while holding the table's mutex. SQLite
 * failures come back as errors with the code, the message and the database path.
 */
#include "compression/engine/ZKEditedVideoAssetTable.h"

#include "platform/foundation/Sandbox.h"

#include <sqlite3.h>

namespace {

constexpr const char* kErrorDomain = "SQLiteErrorDomain";

// The table is named after the record class, as the mapping layer does. The index
// keeps the picker's lookup of every visible cell cheap however many rows pile up.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS ZKEditedVideoAsset ("
                                "pk INTEGER PRIMARY KEY, assetId TEXT, editType INTEGER);"
                                "CREATE INDEX IF NOT EXISTS ZKEditedVideoAsset_assetId ON ZKEditedVideoAsset(assetId);";
constexpr const char* kInsert = "INSERT INTO ZKEditedVideoAsset (assetId, editType) VALUES (?1, ?2)";
// The lowest pk wins: an identifier recorded first as compressed (2) and later as split (3)
// answers 2.
constexpr const char* kFirstWithAssetId = "SELECT pk, assetId, editType FROM ZKEditedVideoAsset "
                                          "WHERE assetId = ?1 ORDER BY pk LIMIT 1";

// A waiting writer from another process gets this long before the call fails.
constexpr int kBusyTimeoutMilliseconds = 2000;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

} // namespace

ZKEditedVideoAssetTable::ZKEditedVideoAssetTable(std::filesystem::path path, sqlite3* db)
    : m_path(std::move(path))
    , m_db(db)
{
}

ZKEditedVideoAssetTable::~ZKEditedVideoAssetTable() { sqlite3_close_v2(m_db); }

tov::ErrorOr<std::shared_ptr<ZKEditedVideoAssetTable>> ZKEditedVideoAssetTable::open(const std::filesystem::path& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message, so the text is read
        // before the handle is closed. The handle is null when SQLite could not allocate it;
        // closing null does nothing.
        auto error = tov::Error::make(kErrorDomain, rc, "Could not open the registry database: " + std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        error.userInfo[tov::kFilePathErrorKey] = path.string();
        sqlite3_close_v2(db);
        return error;
    }
    // From here the table owns the connection, so the error return below closes it through the
    // destructor.
    auto table = std::shared_ptr<ZKEditedVideoAssetTable>(new ZKEditedVideoAssetTable(path, db));
    // Set before the schema runs, so that creating the table also waits for another writer.
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return table->errorFromDatabase("Could not create the registry table");
    return table;
}

tov::ErrorOr<std::shared_ptr<ZKEditedVideoAssetTable>> ZKEditedVideoAssetTable::shared()
{
    static std::mutex mutex;
    static std::shared_ptr<ZKEditedVideoAssetTable> table;
    std::filesystem::path path = tov::Sandbox::current()->libraryDirectory() / kDatabaseFileName;
    std::lock_guard lock(mutex);
    if (!table || table->path() != path) {
        // Dropped before the new open: if that fails, the static stays null and the next call
        // tries again. Callers still holding the old table keep its connection open.
        table.reset();
        table = TRY(open(path));
    }
    return table;
}

tov::Error ZKEditedVideoAssetTable::errorFromDatabase(const char* what) const
{
    auto error = tov::Error::make(kErrorDomain, sqlite3_extended_errcode(m_db), std::string(what) + ": " + sqlite3_errmsg(m_db));
    error.userInfo[tov::kFilePathErrorKey] = m_path.string();
    return error;
}

tov::ErrorOr<int64_t> ZKEditedVideoAssetTable::insert(const ZKEditedVideoAsset& record)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, kInsert, -1, &raw, nullptr) != SQLITE_OK)
        return errorFromDatabase("Could not prepare the registry insert");
    // Declared after the lock, so the statement is finalized before the mutex is released, on
    // error returns too.
    Statement statement(raw);
    sqlite3_bind_text(raw, 1, record.assetId.data(), static_cast<int>(record.assetId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(raw, 2, record.editType);
    ++m_statementCount;
    if (sqlite3_step(raw) != SQLITE_DONE)
        return errorFromDatabase("Could not add a registry row");
    // The last row id belongs to the connection, so it must be read before the mutex lets another
    // insert in.
    return static_cast<int64_t>(sqlite3_last_insert_rowid(m_db));
}

tov::ErrorOr<std::optional<ZKEditedVideoAsset>> ZKEditedVideoAssetTable::firstWithAssetId(const std::string& assetId)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, kFirstWithAssetId, -1, &raw, nullptr) != SQLITE_OK)
        return errorFromDatabase("Could not prepare the registry lookup");
    Statement statement(raw);
    sqlite3_bind_text(raw, 1, assetId.data(), static_cast<int>(assetId.size()), SQLITE_TRANSIENT);
    ++m_statementCount;
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE)
        return std::optional<ZKEditedVideoAsset> {};
    if (rc != SQLITE_ROW)
        return errorFromDatabase("Could not read the registry");
    ZKEditedVideoAsset record;
    record.pk = sqlite3_column_int64(raw, 0);
    // A NULL column gives no text and leaves assetId empty. The byte count is asked for after the
    // text, so that it measures the same UTF-8 form.
    if (auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)))
        record.assetId.assign(text, static_cast<size_t>(sqlite3_column_bytes(raw, 1)));
    record.editType = sqlite3_column_int64(raw, 2);
    return std::optional<ZKEditedVideoAsset> { std::move(record) };
}
