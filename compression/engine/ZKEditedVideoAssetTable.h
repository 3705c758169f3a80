#pragma once

// The typed mapping of ZKEditedVideoAsset records onto their SQLite table: one
// connection, the table and an index on assetId created when missing, an insert and
// a first-match lookup, both with bound parameters only. shared() keeps one table
// for the current device (reopened when tests switch the device home). Thread-safe:
// every call runs under the table's mutex.

#include "compression/engine/ZKEditedVideoAsset.h"
#include "platform/foundation/ErrorOr.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

class ZKEditedVideoAssetTable {
public:
    // The table in the current device's Library folder.
    static tov::ErrorOr<std::shared_ptr<ZKEditedVideoAssetTable>> shared();
    // Opens (creating when missing) the database file at path.
    static tov::ErrorOr<std::shared_ptr<ZKEditedVideoAssetTable>> open(const std::filesystem::path& path);
    // The database file name inside the Library folder.
    static constexpr const char* kDatabaseFileName = "EditedVideoAssets.sqlite";

    ~ZKEditedVideoAssetTable();
    ZKEditedVideoAssetTable(const ZKEditedVideoAssetTable&) = delete;
    ZKEditedVideoAssetTable& operator=(const ZKEditedVideoAssetTable&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Stores a new row (the record's pk is ignored) and answers the pk it got.
    tov::ErrorOr<int64_t> insert(const ZKEditedVideoAsset& record);
    // The first row in insertion order whose assetId equals the identifier.
    tov::ErrorOr<std::optional<ZKEditedVideoAsset>> firstWithAssetId(const std::string& assetId);

    // Statements run since opening (schema set-up excluded), for tests that check a
    // lookup was answered without a query.
    uint64_t statementCount() const { return m_statementCount.load(); }

private:
    ZKEditedVideoAssetTable(std::filesystem::path path, sqlite3* db);
    tov::Error errorFromDatabase(const char* what) const;

    const std::filesystem::path m_path;
    std::atomic<uint64_t> m_statementCount { 0 };
    // Guarded by m_mutex.
    std::mutex m_mutex;
    sqlite3* m_db { nullptr };
};
