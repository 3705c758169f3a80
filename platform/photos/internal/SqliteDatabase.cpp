#include "platform/photos/internal/SqliteDatabase.h"

#include "platform/photos/PhotosTypes.h"

#include <sqlite3.h>

namespace tov {

namespace {
Error sqliteError(sqlite3* db, const std::string& context)
{
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::Internal, "Photo library index: " + context + ": " + message);
}
}

ErrorOr<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::string& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error error = sqliteError(db, "open " + path);
        sqlite3_close(db);
        return error;
    }
    // Other processes (the app, other imports) take the write lock for each commit,
    // a few milliseconds each; the bound is generous so that a loaded machine makes a
    // change wait, never fail, and still stops a lock held for good (a stopped process).
    sqlite3_busy_timeout(db, 30000);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_db);
}

ErrorOr<std::unique_ptr<SqliteStatement>> SqliteDatabase::prepare(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        return sqliteError(m_db, "prepare");
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(m_db, statement));
}

ErrorOr<void> SqliteDatabase::execute(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown";
        sqlite3_free(message);
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::Internal, "Photo library index: " + text);
    }
    return {};
}

ErrorOr<void> SqliteDatabase::run(const std::string& sql, const std::vector<SqliteValue>& values)
{
    auto statement = TRY(prepare(sql));
    TRY(statement->bindAll(values));
    return statement->run();
}

int64_t SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
int SqliteDatabase::changes() const { return sqlite3_changes(m_db); }
Error SqliteDatabase::lastError(const std::string& context) const { return sqliteError(m_db, context); }

} // namespace tov
