/*
 * Turns asset queries into parameterised SQL for the index and maps the result rows back to
 * records. A query goes through buildQuery, which yields SQL fragments plus the values for their
 * placeholders; selectSql or countAssets joins the fragments, and the rows come back through
 * readAsset. Reads lock m_readMutex and run on the reader connection, while changes run on the
 * writer and take no lock here. Several changes consist of more than one statement, so they rely
 * on the caller having called begin() first. Opening brings the schema up to date on the writer
 * before the reader connection exists.
 */
#include "platform/photos/internal/PhotoIndex.h"

#include "platform/photos/PhotosTypes.h"

namespace tov {

namespace {

// A NULL deleted_date marks a live asset; a date puts it in Recently Deleted while its row stays.
// The UNIQUE local_id columns also provide the index that lookups by identifier use. album_assets
// rows vanish with their album or asset through the cascades, but allowed_assets has no foreign
// key, so purge() must clear it by hand. AUTOINCREMENT keeps seq values from being reused, so seq
// order stays import order.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS assets(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    local_id TEXT NOT NULL UNIQUE,
    media_type INTEGER NOT NULL,
    media_subtypes INTEGER NOT NULL DEFAULT 0,
    pixel_width INTEGER NOT NULL DEFAULT 0,
    pixel_height INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0,
    frame_rate REAL NOT NULL DEFAULT 0,
    orientation INTEGER NOT NULL DEFAULT 1,
    creation_date REAL,
    modification_date REAL,
    added_date REAL NOT NULL,
    latitude REAL,
    longitude REAL,
    altitude REAL,
    favorite INTEGER NOT NULL DEFAULT 0,
    hidden INTEGER NOT NULL DEFAULT 0,
    original_filename TEXT NOT NULL,
    stored_filename TEXT NOT NULL UNIQUE,
    file_size INTEGER NOT NULL,
    uti TEXT NOT NULL,
    cloud_only INTEGER NOT NULL DEFAULT 0,
    deleted_date REAL
);
CREATE TABLE IF NOT EXISTS albums(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    local_id TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL,
    creation_date REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS album_assets(
    album_seq INTEGER NOT NULL REFERENCES albums(seq) ON DELETE CASCADE,
    asset_seq INTEGER NOT NULL REFERENCES assets(seq) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY(album_seq, asset_seq)
);
CREATE INDEX IF NOT EXISTS album_assets_by_asset ON album_assets(asset_seq);
CREATE TABLE IF NOT EXISTS allowed_assets(local_id TEXT PRIMARY KEY);
)sql";

// Version 2: the date sorts read in index order instead of sorting every row. Each
// index ends with the row's seq in ascending order, as every sort's tie-break does, so
// each direction needs its own index.
constexpr const char* kSortIndexes = R"sql(
CREATE INDEX IF NOT EXISTS assets_by_creation_date ON assets(creation_date ASC);
CREATE INDEX IF NOT EXISTS assets_by_creation_date_desc ON assets(creation_date DESC);
CREATE INDEX IF NOT EXISTS assets_by_modification_date ON assets(modification_date ASC);
CREATE INDEX IF NOT EXISTS assets_by_modification_date_desc ON assets(modification_date DESC);
)sql";

// readAsset reads these 23 columns by position, 0 to 22, so a column added or moved here must
// change there too. The "a." prefix means each statement using the list must name the table
// "assets a".
constexpr const char* kAssetColumns = "a.seq, a.local_id, a.media_type, a.media_subtypes, a.pixel_width, a.pixel_height, "
                                      "a.duration, a.frame_rate, a.orientation, a.creation_date, a.modification_date, a.added_date, "
                                      "a.latitude, a.longitude, a.altitude, a.favorite, a.hidden, a.original_filename, "
                                      "a.stored_filename, a.file_size, a.uti, a.cloud_only, a.deleted_date";

// Expects a row selected with kAssetColumns in that exact order; a mismatch would fill the wrong
// fields without any error.
AssetRecord readAsset(const SqliteStatement& row)
{
    AssetRecord record;
    record.sequence = row.int64At(0);
    record.localIdentifier = row.textAt(1);
    record.mediaType = static_cast<AssetMediaType>(row.int64At(2));
    // SQLite integers are signed 64-bit, so insertAsset casts this unsigned value to int64_t and
    // the cast here reverses it. A value with the top bit set is stored as a negative number and
    // comes back unchanged.
    record.mediaSubtypes = static_cast<uint64_t>(row.int64At(3));
    record.pixelWidth = row.int64At(4);
    record.pixelHeight = row.int64At(5);
    record.duration = row.doubleAt(6);
    record.frameRate = row.doubleAt(7);
    record.orientation = row.int64At(8);
    record.creationDate = row.optionalDoubleAt(9);
    record.modificationDate = row.optionalDoubleAt(10);
    record.addedDate = row.doubleAt(11);
    // A location needs both latitude and longitude; altitude alone may be missing. With either
    // coordinate NULL the record has no location, rather than one at 0, 0.
    if (!row.isNull(12) && !row.isNull(13))
        record.location = GeoLocation { row.doubleAt(12), row.doubleAt(13), row.optionalDoubleAt(14) };
    record.favorite = row.int64At(15) != 0;
    record.hidden = row.int64At(16) != 0;
    record.originalFilename = row.textAt(17);
    record.storedFilename = row.textAt(18);
    record.fileSize = static_cast<uint64_t>(row.int64At(19));
    record.uniformTypeIdentifier = row.textAt(20);
    record.cloudOnly = row.int64At(21) != 0;
    record.deletedDate = row.optionalDoubleAt(22);
    return record;
}

// Keeps "no value" distinct from 0, which is a valid date or altitude.
SqliteValue optionalValue(const std::optional<double>& value)
{
    if (value)
        return *value;
    return std::monostate {};
}

// The only columns a fetch may order by: sort keys map to fixed column names here,
// so no caller text ever reaches ORDER BY.
const char* sortColumn(AssetSortKey key)
{
    switch (key) {
    case AssetSortKey::CreationDate:
        return "a.creation_date";
    case AssetSortKey::ModificationDate:
        return "a.modification_date";
    case AssetSortKey::Duration:
        return "a.duration";
    case AssetSortKey::PixelWidth:
        return "a.pixel_width";
    case AssetSortKey::PixelHeight:
        return "a.pixel_height";
    }
    // Reached for a key the switch does not handle: the rows then sort by import order instead of
    // producing broken SQL.
    return "a.seq";
}

// Query fragments kept apart so that countAssets can leave out the order. The from and order parts
// carry their own keywords, while where holds just the condition. The values must stand in the
// same order as the placeholders in where, since they are bound by position.
struct BuiltQuery {
    std::string from;
    std::string where;
    std::string order;
    std::vector<SqliteValue> values;
};

// The scope sets the base condition, then the media type and the allowed list narrow it with AND.
// For a user album with a media type filter, where has two placeholders and values holds the album
// identifier followed by the media type.
BuiltQuery buildQuery(const AssetQuery& query)
{
    BuiltQuery built;
    built.from = " FROM assets a";
    std::string& where = built.where;
    auto& values = built.values;
    // Begins with AND, so it can only be appended to a condition that is already there.
    std::string hiddenRule = query.options.includeHiddenAssets ? "" : " AND a.hidden = 0";
    switch (query.scope) {
    case AssetQuery::Scope::Library:
        where = "a.deleted_date IS NULL" + hiddenRule;
        break;
    case AssetQuery::Scope::UserAlbum:
        // Neither join can repeat an asset: local_id is unique among albums, and the primary key
        // of album_assets allows one row per album and asset.
        built.from += " JOIN album_assets m ON m.asset_seq = a.seq JOIN albums al ON al.seq = m.album_seq";
        where = "al.local_id = ? AND a.deleted_date IS NULL" + hiddenRule;
        values.emplace_back(query.albumIdentifier);
        break;
    // The hidden rule is left out, so a hidden asset asked for by identifier is returned whatever
    // includeHiddenAssets says. Rows follow the sort order, not the order of the list, and an
    // identifier listed twice still gives one row.
    case AssetQuery::Scope::Identifiers: {
        where = "a.deleted_date IS NULL AND a.local_id IN (";
        for (size_t i = 0; i < query.identifiers.size(); ++i) {
            where += i ? ", ?" : "?";
            values.emplace_back(query.identifiers[i]);
        }
        where += ")";
        break;
    }
    case AssetQuery::Scope::SmartAlbum:
        switch (query.smartAlbum) {
        case AssetCollectionSubtype::SmartAlbumUserLibrary:
            where = "a.deleted_date IS NULL" + hiddenRule;
            break;
        case AssetCollectionSubtype::SmartAlbumVideos:
            where = "a.deleted_date IS NULL AND a.media_type = 2" + hiddenRule;
            break;
        case AssetCollectionSubtype::SmartAlbumFavorites:
            where = "a.deleted_date IS NULL AND a.favorite = 1" + hiddenRule;
            break;
        case AssetCollectionSubtype::SmartAlbumRecentlyAdded:
            where = "a.deleted_date IS NULL AND a.added_date >= ?" + hiddenRule;
            values.emplace_back(query.recentlyAddedSince);
            break;
        // Selects hidden assets by definition, so the includeHiddenAssets option plays no part
        // here.
        case AssetCollectionSubtype::SmartAlbumAllHidden:
            where = "a.deleted_date IS NULL AND a.hidden = 1";
            break;
        // The one case that matches deleted rows, hidden ones included; the other conditions
        // exclude them.
        case AssetCollectionSubtype::SmartAlbumRecentlyDeleted:
            where = "a.deleted_date IS NOT NULL";
            break;
        // A constant false condition: an unsupported smart album yields no rows, and the AND
        // clauses appended below still form valid SQL.
        default:
            where = "0";
            break;
        }
        break;
    }
    // Combines with the scope instead of replacing it: asking the Videos album for media type 1
    // gives media_type = 2 AND media_type = 1, which matches nothing.
    if (query.options.mediaType) {
        where += " AND a.media_type = ?";
        values.emplace_back(static_cast<int64_t>(*query.options.mediaType));
    }
    if (query.onlyAllowed)
        where += " AND a.local_id IN (SELECT local_id FROM allowed_assets)";

    // The first descriptor is the main sort key and later ones break its ties. Creation date
    // descending, then duration ascending, becomes " ORDER BY a.creation_date DESC, a.duration
    // ASC" before the final tie-break. SQLite treats NULL as smallest, so undated assets come
    // first when ascending and last when descending.
    for (const auto& sort : query.options.sortDescriptors) {
        built.order += built.order.empty() ? " ORDER BY " : ", ";
        built.order += sortColumn(sort.key);
        built.order += sort.ascending ? " ASC" : " DESC";
    }
    // Without sort keys: import order, or for an album the order assets were added.
    if (built.order.empty() && query.scope == AssetQuery::Scope::UserAlbum)
        built.order = " ORDER BY m.position ASC";
    // The unique seq makes the order total, so equal dates keep import order and a LIMIT cuts at
    // the same place each time. It stays ascending after a descending key too, which is what the
    // descending indexes depend on.
    built.order += built.order.empty() ? " ORDER BY a.seq ASC" : ", a.seq ASC";
    return built;
}

} // namespace

ErrorOr<std::unique_ptr<PhotoIndex>> PhotoIndex::open(const std::string& path)
{
    // The writer goes first because it creates the file's tables, which the reader needs. WAL mode
    // is stored in the database file, so the reader does not set it again. Foreign keys are a
    // per-connection setting that SQLite ignores inside a transaction, so they are switched on
    // before migrate() begins one; without them the cascades behind purge() and deleteAlbum()
    // would not run.
    auto writer = TRY(SqliteDatabase::open(path));
    TRY(writer->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"));
    TRY(migrate(*writer));
    auto reader = TRY(SqliteDatabase::open(path));
    TRY(reader->execute("PRAGMA foreign_keys=ON;"));
    return std::unique_ptr<PhotoIndex>(new PhotoIndex(std::move(reader), std::move(writer)));
}

// Brings the file up to kSchemaVersion or leaves it as it was. A new file (version 0) gets the
// tables and then the sort indexes; a version 1 file gets the indexes alone. SQLite keeps
// user_version in the database itself, so a rollback undoes it together with the tables.
ErrorOr<void> PhotoIndex::migrate(SqliteDatabase& db)
{
    auto versionQuery = TRY(db.prepare("PRAGMA user_version"));
    int64_t version = TRY(versionQuery->step()) ? versionQuery->int64At(0) : 0;
    // Drops the version statement now, so that no half-stepped read stays open on this connection
    // during the schema change.
    versionQuery.reset();
    // Refuses a newer schema before any table is touched, since this code cannot know what its
    // columns mean.
    if (version > kSchemaVersion) {
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::LibraryVolumeOffline,
            "The photo library was written by a newer version (schema " + std::to_string(version) + ").");
    }
    if (version == kSchemaVersion)
        return {};
    // Version 0 is a new file. Each later version adds its step here, in the same
    // transaction as the version bump.
    TRY(db.execute("BEGIN IMMEDIATE"));
    // The version was read before the write lock was taken, so another process may have migrated
    // the file meanwhile. IF NOT EXISTS then turns these statements into no-ops.
    auto result = version < 1 ? db.execute(kSchema) : ErrorOr<void> {};
    if (!result.isError())
        result = db.execute(kSortIndexes);
    if (!result.isError())
        result = db.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    if (result.isError()) {
        (void)db.execute("ROLLBACK");
        return result.releaseError();
    }
    return db.execute("COMMIT");
}

// Replaces the contents of values with the parameters for the returned text.
std::string PhotoIndex::selectSql(const AssetQuery& query, std::vector<SqliteValue>& values)
{
    BuiltQuery built = buildQuery(query);
    std::string sql = std::string("SELECT ") + kAssetColumns + built.from + " WHERE " + built.where + built.order;
    // A fetchLimit of 0 means no limit. The LIMIT placeholder is last in the text, so its value
    // must be appended after those from buildQuery.
    if (query.options.fetchLimit > 0) {
        sql += " LIMIT ?";
        built.values.emplace_back(static_cast<int64_t>(query.options.fetchLimit));
    }
    values = std::move(built.values);
    return sql;
}

// If a step fails midway, the records gathered so far are dropped and just the error is returned.
ErrorOr<std::vector<AssetRecord>> PhotoIndex::fetchAssets(const AssetQuery& query)
{
    std::vector<AssetRecord> records;
    TRY(visitAssets(query, [&](AssetRecord&& record) { records.push_back(std::move(record)); }));
    return records;
}

// An empty identifier list can match nothing, so it returns before any SQL is built. On a failure
// partway through, visit has already received the earlier rows, and the caller must cope with a
// partial result.
ErrorOr<void> PhotoIndex::visitAssets(const AssetQuery& query, const std::function<void(AssetRecord&&)>& visit)
{
    if (query.scope == AssetQuery::Scope::Identifiers && query.identifiers.empty())
        return {};
    std::vector<SqliteValue> values;
    const std::string sql = selectSql(query, values);
    // Held until the last row is read, because the statement belongs to the shared reader
    // connection. The statement is declared after the lock and so is destroyed before the mutex is
    // released; keep that order. A slow visit holds up the other reads.
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(sql));
    TRY(statement->bindAll(values));
    while (TRY(statement->step()))
        visit(readAsset(*statement));
    return {};
}

ErrorOr<std::string> PhotoIndex::queryPlan(const AssetQuery& query)
{
    std::vector<SqliteValue> values;
    const std::string sql = "EXPLAIN QUERY PLAN " + selectSql(query, values);
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(sql));
    TRY(statement->bindAll(values));
    std::string plan;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail text; the columns before it are
    // numeric.
    while (TRY(statement->step()))
        plan += statement->textAt(3) + "\n";
    return plan;
}

// Gives the number of rows fetchAssets would return for the same query, without reading the
// records. Order does not affect a count, so it is left out.
ErrorOr<size_t> PhotoIndex::countAssets(const AssetQuery& query)
{
    if (query.scope == AssetQuery::Scope::Identifiers && query.identifiers.empty())
        return size_t { 0 };
    BuiltQuery built = buildQuery(query);
    std::string sql = "SELECT COUNT(*)" + built.from + " WHERE " + built.where;
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(sql));
    TRY(statement->bindAll(built.values));
    size_t count = TRY(statement->step()) ? static_cast<size_t>(statement->int64At(0)) : 0;
    // COUNT(*) yields a single row, so a LIMIT in the SQL would not cap the number; it is capped
    // here. With 250 matches and a limit of 100 the result is 100.
    if (query.options.fetchLimit > 0 && count > query.options.fetchLimit)
        count = query.options.fetchLimit;
    return count;
}

// Applies no deleted, hidden or allowed filter, so a caller that cares must check the record. An
// unknown identifier gives an empty optional, not an error.
ErrorOr<std::optional<AssetRecord>> PhotoIndex::assetWithIdentifier(const std::string& identifier)
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(std::string("SELECT ") + kAssetColumns + " FROM assets a WHERE a.local_id = ?"));
    TRY(statement->bindAll({ identifier }));
    if (!TRY(statement->step()))
        return std::optional<AssetRecord> {};
    return std::optional<AssetRecord> { readAsset(*statement) };
}

// Expects the five columns of albumSelect in their order, with the asset count last.
ErrorOr<std::vector<AlbumRecord>> PhotoIndex::readAlbums(const std::string& sql, const std::vector<SqliteValue>& values)
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(sql));
    TRY(statement->bindAll(values));
    std::vector<AlbumRecord> albums;
    while (TRY(statement->step())) {
        AlbumRecord album;
        album.sequence = statement->int64At(0);
        album.localIdentifier = statement->textAt(1);
        album.title = statement->textAt(2);
        album.creationDate = statement->doubleAt(3);
        album.assetCount = static_cast<size_t>(statement->int64At(4));
        albums.push_back(std::move(album));
    }
    return albums;
}

namespace {
// Counts members that are neither deleted nor hidden, and with onlyAllowedCounts also on the
// allowed list. An album of 5 with 1 hidden counts 4, or 3 if one of those 4 is not allowed. The
// count is a subquery, so an album with no countable assets is still listed, with 0. Callers
// append their own WHERE.
std::string albumSelect(bool onlyAllowedCounts)
{
    std::string countFilter = onlyAllowedCounts ? " AND x.local_id IN (SELECT local_id FROM allowed_assets)" : "";
    return "SELECT al.seq, al.local_id, al.title, al.creation_date, "
           "(SELECT COUNT(*) FROM album_assets c JOIN assets x ON x.seq = c.asset_seq "
           "WHERE c.album_seq = al.seq AND x.deleted_date IS NULL AND x.hidden = 0"
        + countFilter + ") FROM albums al";
}
}

// The two filters combine with AND. Titles are not unique, so a title may return several albums;
// the comparison is exact, including case.
ErrorOr<std::vector<AlbumRecord>> PhotoIndex::albums(const std::vector<std::string>& identifiers, const std::optional<std::string>& title, bool onlyAllowedCounts)
{
    // The always-true condition lets each optional filter below start with AND.
    std::string sql = albumSelect(onlyAllowedCounts) + " WHERE 1";
    std::vector<SqliteValue> values;
    if (!identifiers.empty()) {
        sql += " AND al.local_id IN (";
        for (size_t i = 0; i < identifiers.size(); ++i) {
            sql += i ? ", ?" : "?";
            values.emplace_back(identifiers[i]);
        }
        sql += ")";
    }
    if (title) {
        sql += " AND al.title = ?";
        values.emplace_back(*title);
    }
    sql += " ORDER BY al.seq ASC";
    return readAlbums(sql, values);
}

// An unknown asset, or one in no album, gives an empty list. Deleted assets are in the same
// position, because markDeleted removes their memberships.
ErrorOr<std::vector<AlbumRecord>> PhotoIndex::albumsContaining(const std::string& assetIdentifier, bool onlyAllowedCounts)
{
    std::string sql = albumSelect(onlyAllowedCounts)
        + " WHERE al.seq IN (SELECT m.album_seq FROM album_assets m JOIN assets a ON a.seq = m.asset_seq WHERE a.local_id = ?)"
          " ORDER BY al.seq ASC";
    return readAlbums(sql, { assetIdentifier });
}

// May contain identifiers with no matching asset, as nothing ties this table to assets.
ErrorOr<std::set<std::string>> PhotoIndex::allowedIdentifiers()
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare("SELECT local_id FROM allowed_assets"));
    std::set<std::string> identifiers;
    while (TRY(statement->step()))
        identifiers.insert(statement->textAt(0));
    return identifiers;
}

ErrorOr<std::optional<std::string>> PhotoIndex::metaValue(const std::string& key)
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare("SELECT value FROM meta WHERE key = ?"));
    TRY(statement->bindAll({ key }));
    if (!TRY(statement->step()))
        return std::optional<std::string> {};
    return std::optional<std::string> { statement->textAt(0) };
}

// Includes the names of assets in Recently Deleted, whose rows remain until purge().
ErrorOr<std::vector<std::string>> PhotoIndex::storedFilenames()
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare("SELECT stored_filename FROM assets"));
    std::vector<std::string> names;
    while (TRY(statement->step()))
        names.push_back(statement->textAt(0));
    return names;
}

ErrorOr<std::vector<AssetRecord>> PhotoIndex::allAssets()
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(std::string("SELECT ") + kAssetColumns + " FROM assets a ORDER BY a.seq"));
    std::vector<AssetRecord> records;
    while (TRY(statement->step()))
        records.push_back(readAsset(*statement));
    return records;
}

// The bound is strict: an asset deleted exactly at date is not returned. The rows come in no
// promised order.
ErrorOr<std::vector<AssetRecord>> PhotoIndex::deletedBefore(double date)
{
    std::lock_guard lock(m_readMutex);
    auto statement = TRY(m_reader->prepare(std::string("SELECT ") + kAssetColumns + " FROM assets a WHERE a.deleted_date IS NOT NULL AND a.deleted_date < ?"));
    TRY(statement->bindAll({ date }));
    std::vector<AssetRecord> records;
    while (TRY(statement->step()))
        records.push_back(readAsset(*statement));
    return records;
}

// IMMEDIATE takes the write lock at the start, so waiting for another process happens here, within
// the connection's busy timeout. A plain BEGIN would take the lock at the first write, where
// SQLite can refuse at once if the data read earlier is out of date.
ErrorOr<void> PhotoIndex::begin() { return m_writer->execute("BEGIN IMMEDIATE"); }
ErrorOr<void> PhotoIndex::commit() { return m_writer->execute("COMMIT"); }
// The result is ignored because SQLite may already have rolled back after a serious error, and
// ROLLBACK then fails for want of a transaction.
void PhotoIndex::rollback() { (void)m_writer->execute("ROLLBACK"); }

// The 22 values must follow the column list exactly; seq is left out because SQLite assigns it. A
// duplicate local_id or stored_filename breaks a UNIQUE constraint, and record.sequence then keeps
// its old value.
ErrorOr<void> PhotoIndex::insertAsset(AssetRecord& record)
{
    TRY(m_writer->run(
        "INSERT INTO assets(local_id, media_type, media_subtypes, pixel_width, pixel_height, duration, frame_rate, "
        "orientation, creation_date, modification_date, added_date, latitude, longitude, altitude, favorite, hidden, "
        "original_filename, stored_filename, file_size, uti, cloud_only, deleted_date) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {
            record.localIdentifier,
            static_cast<int64_t>(record.mediaType),
            static_cast<int64_t>(record.mediaSubtypes),
            record.pixelWidth,
            record.pixelHeight,
            record.duration,
            record.frameRate,
            record.orientation,
            optionalValue(record.creationDate),
            optionalValue(record.modificationDate),
            record.addedDate,
            record.location ? SqliteValue(record.location->latitude) : SqliteValue(),
            record.location ? SqliteValue(record.location->longitude) : SqliteValue(),
            record.location ? optionalValue(record.location->altitude) : SqliteValue(),
            int64_t { record.favorite },
            int64_t { record.hidden },
            record.originalFilename,
            record.storedFilename,
            static_cast<int64_t>(record.fileSize),
            record.uniformTypeIdentifier,
            int64_t { record.cloudOnly },
            optionalValue(record.deletedDate),
        }));
    // The last row id belongs to the writer connection and changes with its next insert, so it is
    // read straight away. After a rollback the number no longer refers to a row.
    record.sequence = m_writer->lastInsertRowId();
    return {};
}

// Writes just the fields listed here: changes to others, such as the filenames or deletedDate, are
// not saved. A record without a location clears all three location columns. An unknown identifier
// matches no row.
ErrorOr<void> PhotoIndex::updateAsset(const AssetRecord& record)
{
    return m_writer->run(
        "UPDATE assets SET creation_date = ?, modification_date = ?, latitude = ?, longitude = ?, altitude = ?, "
        "favorite = ?, hidden = ?, cloud_only = ? WHERE local_id = ?",
        {
            optionalValue(record.creationDate),
            optionalValue(record.modificationDate),
            record.location ? SqliteValue(record.location->latitude) : SqliteValue(),
            record.location ? SqliteValue(record.location->longitude) : SqliteValue(),
            record.location ? optionalValue(record.location->altitude) : SqliteValue(),
            int64_t { record.favorite },
            int64_t { record.hidden },
            int64_t { record.cloudOnly },
            record.localIdentifier,
        });
}

// Both statements need to be in one transaction, or a failure of the second would leave a live
// asset stripped of its albums. Marking an asset again replaces its earlier date.
ErrorOr<void> PhotoIndex::markDeleted(const std::string& identifier, double date)
{
    TRY(m_writer->run("DELETE FROM album_assets WHERE asset_seq = (SELECT seq FROM assets WHERE local_id = ?)", { identifier }));
    return m_writer->run("UPDATE assets SET deleted_date = ? WHERE local_id = ?", { date, identifier });
}

// Clears the date alone; the album memberships removed by markDeleted do not come back.
ErrorOr<void> PhotoIndex::restore(const std::string& identifier)
{
    return m_writer->run("UPDATE assets SET deleted_date = NULL WHERE local_id = ?", { identifier });
}

// Removes the row for good, and the cascade takes any album memberships with it. The allowed list
// has no such link, so its entry is deleted separately. The stored file itself is not touched
// here.
ErrorOr<void> PhotoIndex::purge(const std::string& identifier)
{
    TRY(m_writer->run("DELETE FROM allowed_assets WHERE local_id = ?", { identifier }));
    return m_writer->run("DELETE FROM assets WHERE local_id = ?", { identifier });
}

ErrorOr<void> PhotoIndex::insertAlbum(AlbumRecord& record)
{
    TRY(m_writer->run("INSERT INTO albums(local_id, title, creation_date) VALUES(?, ?, ?)",
        { record.localIdentifier, record.title, record.creationDate }));
    record.sequence = m_writer->lastInsertRowId();
    return {};
}

ErrorOr<void> PhotoIndex::setAlbumTitle(const std::string& identifier, const std::string& title)
{
    return m_writer->run("UPDATE albums SET title = ? WHERE local_id = ?", { title, identifier });
}

// The cascade removes the album's membership rows; the assets themselves stay.
ErrorOr<void> PhotoIndex::deleteAlbum(const std::string& identifier)
{
    return m_writer->run("DELETE FROM albums WHERE local_id = ?", { identifier });
}

// The new position is one past the album's highest: 1 for an empty album, 6 after positions 1, 2
// and 5. Gaps left by removals are harmless, as positions are used just for sorting. If the album
// is unknown, or the asset is unknown or deleted, the SELECT yields no row and nothing is
// inserted.
ErrorOr<void> PhotoIndex::addToAlbum(const std::string& albumIdentifier, const std::string& assetIdentifier)
{
    // Adding an asset the album already holds keeps its first position.
    return m_writer->run(
        "INSERT OR IGNORE INTO album_assets(album_seq, asset_seq, position) "
        "SELECT al.seq, a.seq, (SELECT COALESCE(MAX(position), 0) + 1 FROM album_assets WHERE album_seq = al.seq) "
        "FROM albums al, assets a WHERE al.local_id = ? AND a.local_id = ? AND a.deleted_date IS NULL",
        { albumIdentifier, assetIdentifier });
}

// An unknown identifier makes its subquery NULL, which equals nothing, so no row is deleted.
ErrorOr<void> PhotoIndex::removeFromAlbum(const std::string& albumIdentifier, const std::string& assetIdentifier)
{
    return m_writer->run(
        "DELETE FROM album_assets WHERE album_seq = (SELECT seq FROM albums WHERE local_id = ?) "
        "AND asset_seq = (SELECT seq FROM assets WHERE local_id = ?)",
        { albumIdentifier, assetIdentifier });
}

// Replaces the whole list, so an empty set leaves no asset allowed. Outside a transaction, readers
// could see the list empty or half filled between the statements.
ErrorOr<void> PhotoIndex::setAllowedIdentifiers(const std::set<std::string>& identifiers)
{
    TRY(m_writer->execute("DELETE FROM allowed_assets"));
    for (const auto& identifier : identifiers)
        TRY(addAllowedIdentifier(identifier));
    return {};
}

// Adding an identifier already on the list does nothing. The asset's existence is not checked.
ErrorOr<void> PhotoIndex::addAllowedIdentifier(const std::string& identifier)
{
    return m_writer->run("INSERT OR IGNORE INTO allowed_assets(local_id) VALUES(?)", { identifier });
}

// Inserts the key or overwrites its value in one statement; "excluded" is SQLite's name for the
// row that could not be inserted.
ErrorOr<void> PhotoIndex::setMetaValue(const std::string& key, const std::string& value)
{
    return m_writer->run("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", { key, value });
}

} // namespace tov
