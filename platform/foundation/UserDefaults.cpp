/*
 * Keeps preferences in two dictionaries, stored values and registered defaults, and saves the
 * stored ones to a JSON file. A change is made under m_mutex, then didChange() marks the store
 * dirty, queues a background write unless one is already waiting, and posts the notification. The
 * background task, synchronize() and the destructor all save through writeIfDirty(), which takes a
 * snapshot and replaces the file. The standard store is one shared instance behind its own mutex,
 * opened on first use.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SettingsFileReader.h"

namespace tov {

namespace {

// Until the app names its domain (its bundle identifier), the standard store uses this.
constexpr const char* kFallbackDomainName = "standard";

std::mutex& standardMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by standardMutex().
std::shared_ptr<UserDefaults>& standardInstance()
{
    static std::shared_ptr<UserDefaults> instance;
    return instance;
}
std::string& standardDomain()
{
    static std::string domain = kFallbackDomainName;
    return domain;
}

// Only the last path component of a domain name is used, so a name never writes
// outside the preferences folder.
std::string safeFileStem(const std::string& domain)
{
    // "../../notes" becomes "notes". A name ending in a slash has an empty last component and
    // falls back to the default name.
    std::string stem = std::filesystem::path(domain).filename().string();
    if (stem.empty() || stem == "." || stem == "..")
        stem = kFallbackDomainName;
    return stem;
}

} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    // Opened with the mutex held, so two threads asking at once get the same store instead of two
    // writing one file. The domain name is read only here: changing it later has no effect until
    // resetStandard() drops the instance.
    if (!instance)
        instance = create(Sandbox::current()->preferencesDirectory() / (safeFileStem(standardDomain()) + ".json"));
    return instance;
}

void UserDefaults::setStandardDomainName(std::string name)
{
    std::lock_guard lock(standardMutex());
    standardDomain() = std::move(name);
}

std::string UserDefaults::standardDomainName()
{
    std::lock_guard lock(standardMutex());
    return standardDomain();
}

void UserDefaults::resetStandard()
{
    std::shared_ptr<UserDefaults> instance;
    {
        // The instance is only taken out under the lock; the save below runs without it, so slow
        // disk work does not block standard().
        std::lock_guard lock(standardMutex());
        instance.swap(standardInstance());
    }
    if (!instance)
        return;
    if (auto written = instance->synchronize(); written.isError())
        logLine("UserDefaults: could not save " + instance->file().string() + ": " + written.error().toString());
}

std::shared_ptr<UserDefaults> UserDefaults::create(std::filesystem::path file)
{
    auto defaults = std::shared_ptr<UserDefaults>(new UserDefaults(std::move(file)));
    // Loading fills m_values without m_mutex, which is fine only because no other thread can have
    // the object yet.
    defaults->load();
    return defaults;
}

UserDefaults::~UserDefaults()
{
    // A queued background write holds just a weak reference and does nothing once the store is
    // gone, so changes still pending are saved here.
    if (auto written = writeIfDirty(); written.isError())
        logLine("UserDefaults: could not save " + m_file.string() + ": " + written.error().toString());
}

void UserDefaults::load()
{
    AtomicFile::removeStaleTemporaries(m_file);
    std::error_code error;
    // exists() follows links and reports a dangling one as missing; the second test catches it, so
    // it is handled as an unreadable file rather than as a fresh start.
    if (!std::filesystem::exists(m_file, error) && !std::filesystem::is_symlink(m_file, error))
        return;
    // Only a regular file of settings' size is read: a pipe or a link to a device
    // there must not hang the start or fill the memory.
    auto contents = SettingsFileReader::read(m_file);
    std::string problem;
    if (contents.isError()) {
        problem = "cannot be read (" + contents.error().localizedDescription() + ")";
    } else {
        auto parsed = Value::fromJSON(*contents);
        if (parsed.isError())
            problem = "is not valid JSON (" + parsed.error().localizedDescription() + ")";
        else if (!parsed->isDictionary())
            problem = "does not hold a dictionary";
        else
            m_values = std::move(parsed->asDictionary());
    }
    if (problem.empty())
        return;
    // Kept aside rather than overwritten by the next save, so nothing is lost for good;
    // a later broken file gets a name of its own.
    auto aside = AtomicFile::setAside(m_file);
    logLine("UserDefaults: ignoring " + m_file.string() + ", which " + problem
        + (aside.isError() ? "; it could not be moved aside: " + aside.error().localizedDescription() : "; kept as " + aside->string()));
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return Value();
}

bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).toBool(); }
int64_t UserDefaults::integerForKey(const std::string& key) const { return objectForKey(key).toInteger(); }
double UserDefaults::doubleForKey(const std::string& key) const { return objectForKey(key).toDouble(); }
std::string UserDefaults::stringForKey(const std::string& key) const { return objectForKey(key).toString(); }

Value::Array UserDefaults::arrayForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    // A value of another type gives an empty array, the same as a missing key.
    return value.isArray() ? value.asArray() : Value::Array {};
}

Value::Dictionary UserDefaults::dictionaryForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value.isDictionary() ? value.asDictionary() : Value::Dictionary {};
}

void UserDefaults::setObject(const std::string& key, Value value)
{
    // Null is not stored, so after setting it a registered default for the key shows through
    // again.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_values[key] = std::move(value);
    }
    didChange();
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    {
        std::lock_guard lock(m_mutex);
        // Removing a key that has no stored value changes nothing, so it causes neither a write
        // nor a notification.
        if (m_values.erase(key) == 0)
            return;
    }
    // Called after the lock is released: didChange() takes m_mutex itself, and the mutex is not
    // recursive.
    didChange();
}

void UserDefaults::removeAllValues()
{
    {
        std::lock_guard lock(m_mutex);
        m_values.clear();
    }
    didChange();
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults)
{
    // Does not call didChange(), since the registered values are not part of the file.
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : defaults)
        m_registered[key] = value;
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    Value::Dictionary merged = m_values;
    // insert() leaves keys that are already present alone, so stored values win: stored {a: 1}
    // with registered {a: 2, b: 3} gives {a: 1, b: 3}.
    merged.insert(m_registered.begin(), m_registered.end());
    return merged;
}

ErrorOr<void> UserDefaults::synchronize()
{
    return writeIfDirty();
}

void UserDefaults::didChange()
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        m_dirty = true;
        // Only the change that finds no write waiting queues one. Three quick changes before the
        // task runs make one task, which saves all three.
        schedule = !m_writeScheduled;
        m_writeScheduled = true;
    }
    if (schedule) {
        // Coalesces a burst of changes into few writes, off the caller's thread.
        std::weak_ptr<UserDefaults> weakSelf = weak_from_this();
        DispatchQueue::global(QueuePriority::Background)->async([weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto written = self->writeIfDirty(); written.isError())
                logLine("UserDefaults: could not save " + self->m_file.string() + ": " + written.error().toString());
        });
    }
    // Posted with m_mutex free, so an observer may read or change the store from its handler.
    NotificationCenter::defaultCenter()->postNotificationName(kDidChangeNotification, shared_from_this());
}

ErrorOr<void> UserDefaults::writeIfDirty()
{
    // Taken before m_mutex, and held through the disk write, while m_mutex is held just for the
    // snapshot. Readers and setters therefore do not wait for the disk. Keep this order in new
    // code to avoid a deadlock.
    std::lock_guard writeLock(m_writeMutex);
    std::string contents;
    {
        std::lock_guard lock(m_mutex);
        // Cleared even when there is nothing to write, and under the same lock as the snapshot, so
        // a change made after it queues a new task.
        m_writeScheduled = false;
        if (!m_dirty)
            return {};
        // Cleared before the write rather than after it: a change that arrives while the file is
        // being written sets the flag again and is not lost.
        m_dirty = false;
        contents = Value(m_values).toJSON(true);
    }
    auto written = AtomicFile::write(m_file, contents);
    if (written.isError()) {
        std::lock_guard lock(m_mutex);
        // The values are still in memory, so marking them dirty again lets the next change,
        // synchronize() or the destructor retry the save.
        m_dirty = true;
    }
    return written;
}

} // namespace tov
