/*
 * Runs one prepared statement through SQLite's C interface. bindAll loads the parameters, step or
 * run executes, and the column readers pick values out of the row that step stopped on. They are
 * meaningful only after step returned true, and the next step or bindAll ends that row.
 */
#include "platform/photos/internal/SqliteStatement.h"

#include "platform/photos/PhotosTypes.h"

#include <sqlite3.h>

namespace tov {

namespace {
Error statementError(sqlite3* db, const std::string& context)
{
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::Internal, "Photo library index: " + context + ": " + sqlite3_errmsg(db));
}
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

ErrorOr<void> SqliteStatement::bindAll(const std::vector<SqliteValue>& values)
{
    // The reset comes first because SQLite refuses to bind on a statement that is still mid-run.
    // Clearing then makes parameters beyond values.size() NULL instead of leaving them with an
    // earlier call's values.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] goes to ?1.
        int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const auto& value = values[i];
        if (std::holds_alternative<std::monostate>(value))
            rc = sqlite3_bind_null(m_statement, index);
        else if (auto* integer = std::get_if<int64_t>(&value))
            rc = sqlite3_bind_int64(m_statement, index, *integer);
        else if (auto* real = std::get_if<double>(&value))
            rc = sqlite3_bind_double(m_statement, index, *real);
        else {
            const auto& text = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so values may be gone before step
            // runs.
            rc = sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return statementError(m_db, "bind");
    }
    return {};
}

ErrorOr<bool> SqliteStatement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return statementError(m_db, "step");
}

ErrorOr<void> SqliteStatement::run()
{
    // Rows are discarded; an error from step leaves run through TRY.
    while (TRY(step())) { }
    return {};
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
int64_t SqliteStatement::int64At(int column) const { return sqlite3_column_int64(m_statement, column); }
double SqliteStatement::doubleAt(int column) const { return sqlite3_column_double(m_statement, column); }

std::string SqliteStatement::textAt(int column) const
{
    // The text is fetched before its size because fetching may convert the value, and the byte
    // count must be that of the converted form. NULL reads as an empty string, so a caller that
    // must tell them apart asks isNull.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::optional<double> SqliteStatement::optionalDoubleAt(int column) const
{
    // SQLite reads a NULL column as 0.0, so NULL has to be caught before the value is read.
    if (isNull(column))
        return std::nullopt;
    return doubleAt(column);
}

} // namespace tov
