#pragma once

// The library's SQLite index: assets, user albums and their members, the limited-
// access list and a few settings. WAL mode with two connections: readers (any
// thread, serialised by m_readMutex) see only committed data, and the one writer is
// used by the library's change queue alone, inside transactions, so an asset is
// either fully imported or not visible at all. The schema carries a version.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/internal/AlbumRecord.h"
#include "platform/photos/internal/AssetQuery.h"
#include "platform/photos/internal/AssetRecord.h"
#include "platform/photos/internal/SqliteDatabase.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tov {

class PhotoIndex {
public:
    static constexpr int64_t kSchemaVersion = 2;

    static ErrorOr<std::unique_ptr<PhotoIndex>> open(const std::string& path);

    // Reads: any thread.
    ErrorOr<std::vector<AssetRecord>> fetchAssets(const AssetQuery& query);
    // The same rows handed over one at a time, in order, so a caller that keeps its
    // own objects never holds the whole list twice. visit runs under the read lock:
    // it must not call back into the index.
    ErrorOr<void> visitAssets(const AssetQuery& query, const std::function<void(AssetRecord&&)>& visit);
    // SQLite's plan for the query's rows, one step a line (for tests and tuning).
    ErrorOr<std::string> queryPlan(const AssetQuery& query);
    ErrorOr<size_t> countAssets(const AssetQuery& query);
    ErrorOr<std::optional<AssetRecord>> assetWithIdentifier(const std::string& identifier);
    // Albums in creation order; an empty identifier list means all of them.
    ErrorOr<std::vector<AlbumRecord>> albums(const std::vector<std::string>& identifiers, const std::optional<std::string>& title, bool onlyAllowedCounts);
    ErrorOr<std::vector<AlbumRecord>> albumsContaining(const std::string& assetIdentifier, bool onlyAllowedCounts);
    ErrorOr<std::set<std::string>> allowedIdentifiers();
    ErrorOr<std::optional<std::string>> metaValue(const std::string& key);
    ErrorOr<std::vector<std::string>> storedFilenames();
    // Every row, Recently Deleted included.
    ErrorOr<std::vector<AssetRecord>> allAssets();
    ErrorOr<std::vector<AssetRecord>> deletedBefore(double date);

    // Writes: the change queue only, between begin() and commit() / rollback().
    ErrorOr<void> begin();
    ErrorOr<void> commit();
    void rollback();
    ErrorOr<void> insertAsset(AssetRecord& record);
    ErrorOr<void> updateAsset(const AssetRecord& record);
    // Moves to Recently Deleted: the asset leaves every album.
    ErrorOr<void> markDeleted(const std::string& identifier, double date);
    ErrorOr<void> restore(const std::string& identifier);
    ErrorOr<void> purge(const std::string& identifier);
    ErrorOr<void> insertAlbum(AlbumRecord& record);
    ErrorOr<void> setAlbumTitle(const std::string& identifier, const std::string& title);
    ErrorOr<void> deleteAlbum(const std::string& identifier);
    ErrorOr<void> addToAlbum(const std::string& albumIdentifier, const std::string& assetIdentifier);
    ErrorOr<void> removeFromAlbum(const std::string& albumIdentifier, const std::string& assetIdentifier);
    ErrorOr<void> setAllowedIdentifiers(const std::set<std::string>& identifiers);
    ErrorOr<void> addAllowedIdentifier(const std::string& identifier);
    ErrorOr<void> setMetaValue(const std::string& key, const std::string& value);

private:
    PhotoIndex(std::unique_ptr<SqliteDatabase> reader, std::unique_ptr<SqliteDatabase> writer)
        : m_reader(std::move(reader))
        , m_writer(std::move(writer))
    {
    }
    static ErrorOr<void> migrate(SqliteDatabase& db);
    static std::string selectSql(const AssetQuery& query, std::vector<SqliteValue>& values);
    ErrorOr<std::vector<AlbumRecord>> readAlbums(const std::string& sql, const std::vector<SqliteValue>& values);

    std::mutex m_readMutex;
    // Guarded by m_readMutex.
    std::unique_ptr<SqliteDatabase> m_reader;
    // Change queue only.
    std::unique_ptr<SqliteDatabase> m_writer;
};

} // namespace tov
