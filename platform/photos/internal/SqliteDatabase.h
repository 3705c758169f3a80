#pragma once

// A thin owner of one SQLite connection whose statements take bound parameters
// only: no caller text is ever pasted into SQL. The photo index uses it
// under its own mutex, so the connection is used by one thread at a time.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/internal/SqliteStatement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tov {

class SqliteDatabase {
public:
    static ErrorOr<std::unique_ptr<SqliteDatabase>> open(const std::string& path);
    ~SqliteDatabase();

    ErrorOr<std::unique_ptr<SqliteStatement>> prepare(const std::string& sql);
    // Runs fixed SQL text (schema, pragmas, transaction control); never caller data.
    ErrorOr<void> execute(const std::string& sql);
    // prepare + bind + run, for statements that return no rows.
    ErrorOr<void> run(const std::string& sql, const std::vector<SqliteValue>& values);
    int64_t lastInsertRowId() const;
    int changes() const;

    Error lastError(const std::string& context) const;

private:
    explicit SqliteDatabase(sqlite3* db)
        : m_db(db)
    {
    }
    sqlite3* m_db;
};

} // namespace tov
