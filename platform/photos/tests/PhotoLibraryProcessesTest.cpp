#include "ImportProcess.h"
#include "PhotosTestSupport.h"

#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

namespace tov::test {

namespace {

class PhotoLibraryProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder();
        home = folder + "/device";
        root = home + "/photos";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string makeSource(const std::string& name, int count)
    {
        std::string source = folder + "/" + name;
        std::filesystem::create_directories(source);
        auto png = makePng(4, 4);
        for (int i = 0; i < count; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/%04d.png", i);
            writeBytes(source + file, png);
        }
        return source;
    }

    // What every interrupted or concurrent run must leave: an index that passes its
    // integrity check, every row's file present at its full size, every media file
    // named by a row (but the given files of other programs), and no staging folder.
    // Returns the number of rows.
    size_t expectLibraryWhole(const std::set<std::string>& otherFiles = {})
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((root + "/Photos.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        EXPECT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT stored_filename, file_size, cloud_only FROM assets", -1, &rows, nullptr);
        std::set<std::string> named;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            std::string path = root + (sqlite3_column_int(rows, 2) ? "/offloaded/" : "/media/") + name;
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(path, error), static_cast<uintmax_t>(sqlite3_column_int64(rows, 1))) << "half asset " << path;
            named.insert(name);
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        for (const auto& entry : std::filesystem::directory_iterator(root + "/media")) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(named.count(name) || otherFiles.count(name)) << "a stored file no row names: " << name;
        }
        for (const auto& entry : std::filesystem::directory_iterator(root + "/tmp"))
            EXPECT_NE(entry.path().extension(), ".staging") << "left behind: " << entry.path();
        return named.size();
    }

    // Opens the library in this process, as the app's next start would.
    size_t openAndCount()
    {
        PhotoLibraryConfiguration configuration;
        configuration.rootPath = root;
        auto opened = PhotoLibrary::open(configuration);
        EXPECT_FALSE(opened.isError()) << opened.error().toString();
        if (opened.isError())
            return 0;
        FetchOptions all;
        all.includeHiddenAssets = true;
        AssetQuery query;
        query.options = all;
        return opened.value()->fetchAssets(query).count();
    }

    std::string folder;
    std::string home;
    std::string root;
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A long import while other processes open the same library again and again and
// import into it: each open used to sweep the first import's staged copies and its
// not yet committed files, so good files were skipped and some "Imported" lines lied.
TEST_F(PhotoLibraryProcesses, ImportsFromSeveralProcessesIntoOneLibraryAllFinishCompletely)
{
    std::string many = makeSource("many", 120);
    std::string few = makeSource("few", 4);
    auto first = ImportProcess::start(home, { many });
    ASSERT_TRUE(first);
    auto firstLine = first->readLine();
    ASSERT_TRUE(firstLine);
    std::vector<std::string> lines { *firstLine };
    size_t otherRuns = 0;
    // At least a few runs overlap the long one; the bound keeps a slow machine finite.
    while ((otherRuns < 3 || !first->hasEnded()) && otherRuns < 60) {
        auto other = ImportProcess::start(home, { few });
        ASSERT_TRUE(other);
        auto otherLines = other->readAllLines();
        EXPECT_EQ(other->wait(), 0);
        lines.insert(lines.end(), otherLines.begin(), otherLines.end());
        ++otherRuns;
    }
    auto rest = first->readAllLines();
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(first->wait(), 0);

    size_t imported = 0;
    for (const auto& line : lines) {
        EXPECT_FALSE(startsWith(line, "Skipped")) << line;
        imported += startsWith(line, "Imported \"");
    }
    EXPECT_EQ(imported, 120 + 4 * otherRuns);
    EXPECT_EQ(expectLibraryWhole(), imported);
    EXPECT_EQ(openAndCount(), imported);
}

// SIGKILL at random moments of an import, twenty times: after each, the next start
// finds a whole library and sweeps only the killed change's own temporary files.
TEST_F(PhotoLibraryProcesses, AnImportKilledAtRandomMomentsLeavesAWholeLibrary)
{
    std::string source = makeSource("camera", 12);
    writeBytes(source + "/photo.jpg", makeJpeg(16, 12));
    // Files of other programs in the library's folders stay where they are.
    std::filesystem::create_directories(root + "/media");
    std::filesystem::create_directories(root + "/tmp");
    writeBytes(root + "/media/notes.txt", { 'h', 'i' });
    writeBytes(root + "/tmp/keep.txt", { 'h', 'i' });

    unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    size_t printed = 0;
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto child = ImportProcess::start(home, { source });
        ASSERT_TRUE(child);
        // Kill after a random number of files and a random moment into the next one;
        // the pause only spreads where the kill lands, nothing waits on it.
        int linesBeforeKill = std::uniform_int_distribution<int>(0, 6)(random);
        for (int i = 0; i < linesBeforeKill; ++i) {
            auto line = child->readLine();
            if (!line)
                break;
            printed += startsWith(*line, "Imported \"");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        child->kill(SIGKILL);
        for (const auto& line : child->readAllLines())
            printed += startsWith(line, "Imported \"");
        child->wait();

        size_t rows = openAndCount();
        EXPECT_EQ(expectLibraryWhole({ "notes.txt" }), rows);
        // Every file reported imported is there; at most one more per run was
        // committed in the moment between its commit and its line.
        EXPECT_GE(rows, printed);
        EXPECT_LE(rows, printed + run);
        EXPECT_TRUE(std::filesystem::exists(root + "/media/notes.txt"));
        EXPECT_TRUE(std::filesystem::exists(root + "/tmp/keep.txt"));
    }
}

} // namespace
} // namespace tov::test
