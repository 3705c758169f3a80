#pragma once

// The user-defaults store: typed preferences under string keys, backed by one JSON
// file per domain in the device's app/Library/Preferences/<domain>.json. Changes are
// written in the background soon after they are made (synchronize() writes at once),
// always by atomic replace, so a crash mid-write leaves the old file or the new one.
// A file that cannot be read is set aside with a log line and the store starts empty.
// Thread-safe; made by standard() or create(). Each change posts
// kDidChangeNotification on the default centre, on the changing thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tov {

class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    static constexpr const char* kDidChangeNotification = "NSUserDefaultsDidChangeNotification";

    // The store of the app's own domain in the current Sandbox, opened on first use.
    static std::shared_ptr<UserDefaults> standard();
    // The domain naming the standard store's file: the app sets its bundle identifier
    // at start-up, before the first standard().
    static void setStandardDomainName(std::string name);
    static std::string standardDomainName();
    // Writes what is pending and forgets the standard store; the next standard()
    // reopens it from disk (in the Sandbox current by then). For tests and --home.
    static void resetStandard();

    // Opens the store backed by file (read now; the file is created on first write).
    static std::shared_ptr<UserDefaults> create(std::filesystem::path file);

    ~UserDefaults();

    // The stored value, else the registered default, else null.
    Value objectForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Numbers are spelled out; anything else that is not a string gives "".
    std::string stringForKey(const std::string& key) const;
    Value::Array arrayForKey(const std::string& key) const;
    Value::Dictionary dictionaryForKey(const std::string& key) const;

    // Setting null removes the key.
    void setObject(const std::string& key, Value value);
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const std::string& key, int64_t value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void setString(const std::string& key, std::string value) { setObject(key, Value(std::move(value))); }
    void removeObjectForKey(const std::string& key);
    // Removes every stored value (registered defaults stay).
    void removeAllValues();

    // Fallbacks for keys with no stored value; never written to disk.
    void registerDefaults(const Value::Dictionary& defaults);

    // Stored values over registered defaults.
    Value::Dictionary dictionaryRepresentation() const;

    // Writes pending changes now; reports a failed write (the changes stay pending).
    ErrorOr<void> synchronize();

    const std::filesystem::path& file() const { return m_file; }

private:
    explicit UserDefaults(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }
    void load();
    void didChange();
    ErrorOr<void> writeIfDirty();

    const std::filesystem::path m_file;

    // Held while writing the file, so writes land in the order of their snapshots.
    std::mutex m_writeMutex;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    Value::Dictionary m_values;
    Value::Dictionary m_registered;
    bool m_dirty { false };
    bool m_writeScheduled { false };
};

} // namespace tov
