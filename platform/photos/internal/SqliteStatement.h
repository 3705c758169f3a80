#pragma once

// One prepared SQLite statement: values go in through bind parameters, rows come out
// typed. Made by SqliteDatabase and used by the thread that holds the index's lock.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tov {

using SqliteValue = std::variant<std::monostate, int64_t, double, std::string>;

class SqliteStatement {
public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds values to ?1..?N in order.
    ErrorOr<void> bindAll(const std::vector<SqliteValue>& values);
    // True while a row is available, false when done.
    ErrorOr<bool> step();
    ErrorOr<void> run();

    bool isNull(int column) const;
    int64_t int64At(int column) const;
    double doubleAt(int column) const;
    std::string textAt(int column) const;
    std::optional<double> optionalDoubleAt(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement)
        : m_db(db)
        , m_statement(statement)
    {
    }
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
};

} // namespace tov
