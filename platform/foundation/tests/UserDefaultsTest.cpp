/*
 * Exercises a key-value store that keeps its values in a JSON file: round trips, registered
 * fallbacks, background saving, damaged or unsuitable files, failed writes and concurrent setters.
 * Persistence is checked by dropping the shared instance with resetStandard() and asking
 * standard() for a new one, which has to read the file again. Tests that start from a damaged file
 * therefore put it in place before they ask for the store. The log capture goes in earlier still,
 * because the complaint about a bad file is expected by the time the store has been opened and
 * read.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tov;

namespace {

// A file that cannot be opened yields an empty string rather than a failure, which lets callers
// poll for a file that does not exist yet.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    // The temporary stream closes at the end of the statement, so the contents are written out
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << contents;
}

// Captures log lines for the length of a test.
class LogCapture {
public:
    LogCapture()
    {
        setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    // The sink holds a raw pointer to this object, so it has to be taken out before the mutex and
    // the lines are destroyed.
    ~LogCapture() { setLogSink(nullptr); }
    std::string all()
    {
        std::lock_guard lock(m_mutex);
        std::string joined;
        for (auto& line : m_lines)
            joined += line + "\n";
        return joined;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace

TEST(UserDefaults, ReopenedValuesEqualWrittenOnes)
{
    // The values are picked to expose lossy storage: 1 << 40 does not fit in 32 bits, 0.1 has no
    // exact binary form, and 2.0 could easily come back as the integer 2.
    const std::vector<std::pair<std::string, Value>> cases {
        { "Key_Bool", true },
        { "Key_Integer", int64_t { 1 } << 40 },
        { "Key_Negative", -7 },
        { "Key_Double", 0.1 },
        { "Key_WholeDouble", 2.0 },
        { "Key_String", "JPG \xE2\x9C\x93" },
        { "Key_Array", Value::Array { "mp4", "mov", 3 } },
        { "Key_Dictionary", Value::Dictionary { { "sort", 2 }, { "asc", false }, { "nested", Value::Array { 1.5 } } } },
    };
    auto defaults = UserDefaults::standard();
    EXPECT_EQ(defaults->file(), Sandbox::current()->preferencesDirectory() / (UserDefaults::standardDomainName() + ".json"));
    for (const auto& [key, value] : cases)
        defaults->setObject(key, value);
    defaults->setInteger("Key_Removed", 5);
    defaults->removeObjectForKey("Key_Removed");
    ASSERT_FALSE(defaults->synchronize().isError());

    UserDefaults::resetStandard();
    auto reopened = UserDefaults::standard();
    // The old instance is still held here, so its address cannot be reused and the comparison
    // really proves that a second object was made.
    ASSERT_NE(reopened, defaults);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reopened->objectForKey(key), value);
        // The type is compared separately, so a 2.0 reloaded as an integer is caught however
        // equality treats mixed numbers.
        EXPECT_EQ(reopened->objectForKey(key).type(), value.type());
    }
    EXPECT_TRUE(reopened->objectForKey("Key_Removed").isNull());
    EXPECT_EQ(reopened->integerForKey("Key_Integer"), int64_t { 1 } << 40);
    EXPECT_EQ(reopened->stringForKey("Key_String"), "JPG \xE2\x9C\x93");
    EXPECT_EQ(reopened->arrayForKey("Key_Array").size(), 3u);
    EXPECT_EQ(reopened->dictionaryForKey("Key_Dictionary").at("sort").toInteger(), 2);
    // Asking for an array where a string is stored gives an empty array, not an error.
    EXPECT_TRUE(reopened->arrayForKey("Key_String").empty());
}

TEST(UserDefaults, RegisteredDefaultsAnswerUntilAValueIsSetAndAreNeverWritten)
{
    auto defaults = UserDefaults::standard();
    defaults->registerDefaults({ { "Key_Auto_Save", true }, { "Key_Format", 0 } });
    EXPECT_TRUE(defaults->boolForKey("Key_Auto_Save"));
    defaults->setBool("Key_Auto_Save", false);
    EXPECT_FALSE(defaults->boolForKey("Key_Auto_Save"));
    // Removing the key uncovers the registered value again: true, then false once set, then true
    // after the removal.
    defaults->removeObjectForKey("Key_Auto_Save");
    EXPECT_TRUE(defaults->boolForKey("Key_Auto_Save"));
    defaults->setInteger("Key_Format", 2);
    ASSERT_FALSE(defaults->synchronize().isError());

    auto onDisk = Value::fromJSON(readFile(defaults->file()));
    ASSERT_FALSE(onDisk.isError());
    // Comparing the whole dictionary shows that Key_Auto_Save, which now has just its registered
    // value, was left out of the file.
    EXPECT_EQ(*onDisk, Value(Value::Dictionary { { "Key_Format", 2 } }));
}

TEST(UserDefaults, ChangesReachTheDiskWithoutSynchronize)
{
    auto defaults = UserDefaults::standard();
    defaults->setString("KeyUserSetImageFormat", "PNG");
    // Until the first save the file may be missing. It then reads as empty text, which is a JSON
    // error, and the condition simply stays false for another round.
    EXPECT_TRUE(test::runMainUntil([&] {
        auto onDisk = Value::fromJSON(readFile(defaults->file()));
        return !onDisk.isError() && (*onDisk)["KeyUserSetImageFormat"] == Value("PNG");
    }));
}

TEST(UserDefaults, LeftoverPartialTemporaryFromACrashedWriteLeavesTheOldValues)
{
    auto defaults = UserDefaults::standard();
    defaults->setInteger("Key_Count", 1);
    ASSERT_FALSE(defaults->synchronize().isError());
    auto file = defaults->file();
    // A writer died after writing half of its temporary: no process has this pid.
    auto leftover = file.parent_path() / (AtomicFile::temporaryPrefix(file) + "999999999-a1b2c3");
    writeFile(leftover, "{\"Key_Count\": 2, \"Key_");

    // The leftover is planted before the reopening, so the new instance comes up with it lying
    // beside the intact file.
    UserDefaults::resetStandard();
    auto reopened = UserDefaults::standard();
    EXPECT_EQ(reopened->integerForKey("Key_Count"), 1);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST(UserDefaults, TruncatedFileIsSetAsideWithALogLineAndTheStoreStartsAgain)
{
    LogCapture log;
    auto file = Sandbox::current()->preferencesDirectory() / (UserDefaults::standardDomainName() + ".json");
    std::string whole = Value(Value::Dictionary { { "Key_A", 1 }, { "Key_B", "text" } }).toJSON();
    // Half of the text is an object that is never closed, so it cannot parse.
    writeFile(file, whole.substr(0, whole.size() / 2));

    auto defaults = UserDefaults::standard();
    defaults->registerDefaults({ { "Key_A", 7 } });
    // The answer is the registered 7 and not the 1 at the start of the damaged text: nothing is
    // salvaged from a file that fails to parse.
    EXPECT_EQ(defaults->integerForKey("Key_A"), 7);
    EXPECT_TRUE(defaults->objectForKey("Key_B").isNull());
    EXPECT_NE(log.all().find("not valid JSON"), std::string::npos) << log.all();
    auto aside = file;
    aside += ".unreadable";
    EXPECT_EQ(readFile(aside), whole.substr(0, whole.size() / 2));

    // Setting the broken file aside must leave the store usable, so a new value has to survive a
    // save and a reopening.
    defaults->setInteger("Key_A", 8);
    ASSERT_FALSE(defaults->synchronize().isError());
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard()->integerForKey("Key_A"), 8);
}

TEST(UserDefaults, EveryBrokenFileIsKeptUnderItsOwnNameIncludingOneNestedTooDeeply)
{
    LogCapture log;
    auto file = Sandbox::current()->preferencesDirectory() / (UserDefaults::standardDomainName() + ".json");
    auto aside = [&](const std::string& tail) {
        auto path = file;
        path += ".unreadable" + tail;
        return path;
    };
    // A copy kept from an earlier run is never replaced.
    writeFile(aside(""), "first");
    writeFile(aside("-2"), "second");
    // The first text is cut short. The second is well formed with balanced brackets, but 30,000
    // levels deep, so it is refused for its depth. With the plain name and "-2" taken, they should
    // land in "-3" and "-4" in this order.
    const std::string broken[] = { "{\"Key_A\": ", "{\"Key_A\": " + std::string(30000, '[') + std::string(30000, ']') + "}" };
    for (const auto& contents : broken) {
        writeFile(file, contents);
        // Without dropping the shared instance, standard() would return the store already loaded
        // and the new contents would go unread.
        UserDefaults::resetStandard();
        EXPECT_TRUE(UserDefaults::standard()->objectForKey("Key_A").isNull());
    }
    UserDefaults::resetStandard();
    EXPECT_EQ(readFile(aside("")), "first");
    EXPECT_EQ(readFile(aside("-2")), "second");
    EXPECT_EQ(readFile(aside("-3")), broken[0]);
    EXPECT_EQ(readFile(aside("-4")), broken[1]);
    EXPECT_NE(log.all().find("nested too deeply"), std::string::npos) << log.all();
    EXPECT_NE(log.all().find("kept as " + aside("-4").string()), std::string::npos) << log.all();
}

TEST(UserDefaults, APipeALinkToADeviceOrAnOversizedFileIsSetAsideAndTheStoreStartsWithDefaults)
{
    auto file = Sandbox::current()->preferencesDirectory() / (UserDefaults::standardDomainName() + ".json");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* logged;
    };
    // The text in the last case is valid JSON of a little over 5 × 1024 × 1024 = 5,242,880 bytes,
    // above the 4,194,304 limit, so its size is the reason for refusing it.
    const Case cases[] = {
        // Opening a pipe for reading would wait for a writer for ever.
        { "a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a pipe, not a file" },
        // Reading /dev/zero never ends.
        { "a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "is a device, not a file" },
        { "a file of 5 MB", [&] { writeFile(file, "{\"Key_A\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}"); }, "is larger than 4194304 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        UserDefaults::resetStandard();
        std::error_code ignored;
        // mkfifo and create_symlink both fail on an existing path, so the regular file saved by
        // the previous round has to go first.
        std::filesystem::remove(file, ignored);
        c.make();
        auto defaults = UserDefaults::standard();
        defaults->registerDefaults({ { "Key_A", 7 } });
        EXPECT_EQ(defaults->integerForKey("Key_A"), 7);
        EXPECT_NE(log.all().find(c.logged), std::string::npos) << log.all();
        EXPECT_NE(log.all().find("ignoring " + file.string()), std::string::npos) << log.all();
        // symlink_status looks at the link itself. Following it would report on /dev/zero, which
        // exists whether or not the link was moved.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << "set aside";
        // The store saves a fresh file in its place.
        defaults->setInteger("Key_A", 8);
        ASSERT_FALSE(defaults->synchronize().isError());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        // Clears the copy set aside in this round, so the next case starts without one. Removing a
        // link leaves its target alone.
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().find(".unreadable") != std::string::npos)
                std::filesystem::remove(entry.path());
        }
    }
}

TEST(UserDefaults, FailedWriteIsReportedAndLeavesNoTemporary)
{
    // The preferences "folder" is a file here, so nothing can be written below it.
    auto blocker = test::TemporaryDeviceHome::path() / "blocker";
    writeFile(blocker, "x");
    // The path lies below a regular file, so the failure comes from the file system and is
    // expected in the POSIX error domain.
    auto defaults = UserDefaults::create(blocker / "prefs.json");
    defaults->setBool("Key", true);
    auto written = defaults->synchronize();
    ASSERT_TRUE(written.isError());
    EXPECT_EQ(written.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(readFile(blocker), "x");

    // Against a real folder the same write succeeds: the change stayed pending.
    std::filesystem::remove(blocker);
    // The value is not set again, and the folder does not exist after the removal, so this call
    // has to create it as well as write the pending change.
    ASSERT_FALSE(defaults->synchronize().isError());
    EXPECT_TRUE(UserDefaults::create(blocker / "prefs.json")->boolForKey("Key"));
    // A temporary left by either the failed or the successful write would show up as a second
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(blocker))
        EXPECT_EQ(entry.path().filename(), "prefs.json");
}

TEST(UserDefaults, ConcurrentWritersLoseNothingAndEachChangeIsAnnounced)
{
    auto defaults = UserDefaults::standard();
    std::atomic<int> announced { 0 };
    // Passing the store as the object ties the observer to changes of this instance. The counter
    // is atomic because setters run on four threads at once.
    auto token = NotificationCenter::defaultCenter()->addObserverForName(UserDefaults::kDidChangeNotification, defaults.get(), [&](const Notification&) { ++announced; });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, as the loop variable changes while the threads
        // are running.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                defaults->setInteger("Key_" + std::to_string(t) + "_" + std::to_string(i), i);
        });
    }
    for (auto& writer : writers)
        writer.join();
    // 4 threads × 50 keys = 200. The count is read right after the joins with no turn of the run
    // loop, so notifications have to be delivered before the setters return.
    EXPECT_EQ(announced, 200);
    // There is no synchronize() before this, so changes still pending at the reset must also be in
    // the file when the store is reopened.
    UserDefaults::resetStandard();
    auto reopened = UserDefaults::standard();
    EXPECT_EQ(reopened->dictionaryRepresentation().size(), 200u);
    EXPECT_EQ(reopened->integerForKey("Key_3_49"), 49);
}
