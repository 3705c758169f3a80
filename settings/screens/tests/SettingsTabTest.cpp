// The "More" tab: first-start values and the switches' writes, the table's sections,
// rows and taps, the cache size and Clear Cache, the free-space header, the banner and
// a screenshot.

#include "SettingsScreenFixture.h"
#include "SettingsTestHelpers.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKMemoryEorsUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/StoreProductPage.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Switch.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewCell.h"
#include "settings/screens/ZKSettingsEorsViewController.h"
#include "settings/shared/ZKCommonQuestionEsmoViewController.h"
#include "settings/shared/ZKFreeUpEsmoViewController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Row = ZKCommonSettingsViewController::Row;

// Drives the whole tab through a window. The screen exists from the start but is not shown until a
// test calls show(), so files, device settings and configuration can be put in place first; the
// free-space header, for one, reads its figures once. Tests then look rows up by identity with
// cell(), tap them through the driver and read the labels, the navigation stack, the stored
// defaults or the disk. Values changed from outside appear after leaveAndComeBack().
struct SettingsTab : settingstest::ScreenFixture {
    std::shared_ptr<ZKSettingsEorsViewController> screen = ZKSettingsEorsViewController::create();

    void show() { showInNavigation(screen); }
    // The visible cell of a row, found by its identity.
    std::shared_ptr<tov::TableViewCell> cell(Row row)
    {
        // Searches the sections in order and gives null if the row is nowhere. A hit is scrolled
        // to the middle without animation and laid out, so its cell exists and can be tapped. The
        // scroll is a side effect that some tests call this for, ignoring the result.
        auto table = screen->tableView();
        for (int64_t s = 0; s < table->numberOfSections(); ++s) {
            for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) {
                const tov::IndexPath path = tov::IndexPath::forRow(r, s);
                if (auto item = screen->itemForIndexPath(path); item && item->row == row) {
                    table->scrollToRowAtIndexPath(path, tov::TableViewScrollPosition::Middle, false);
                    window->layoutIfNeeded();
                    return table->cellForRowAtIndexPath(path);
                }
            }
        }
        return nullptr;
    }
    // Leaves the tab for another screen and comes back.
    void leaveAndComeBack()
    {
        // The pushed screen is just something to cover the tab; popping it makes the tab appear
        // again and read the stored values anew.
        push(ZKFreeUpEsmoViewController::create());
        navigation->popViewController(false);
        settle();
    }
};

// Makes a file that reports the given size without writing that many bytes, which lets the tests
// use gigabytes. The parent folders come first because a stream does not create them, and the file
// must exist before resize_file can stretch it.
void sparseFile(const fs::path& path, uint64_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

// A screen standing in for the compression screens' format screen: a tap stores "mov".
class FormatScreen : public tov::ViewController {
public:
    static std::shared_ptr<FormatScreen> create() { return std::shared_ptr<FormatScreen>(new FormatScreen()); }
    void chooseMov() { tov::UserDefaults::standard()->setInteger(ZKSettingsEorsViewController::kDefaultExportFormatKey, 1); }

private:
    FormatScreen() = default;
};

}

TEST_F(SettingsTab, FirstStartValuesAndSwitchesThatWriteAtOnce)
{
    show();
    EXPECT_EQ(screen->title(), "More");
    ASSERT_TRUE(screen->autoSaveSwitch && screen->spatialAudioSwitch && screen->preserveHDRSwitch);
    EXPECT_TRUE(screen->autoSaveSwitch->isOn());
    EXPECT_FALSE(screen->spatialAudioSwitch->isOn());
    EXPECT_FALSE(screen->preserveHDRSwitch->isOn());
    EXPECT_EQ(cell(Row::DefaultExportFormat)->detailTextLabel()->text(), "mp4");

    auto defaults = tov::UserDefaults::standard();
    struct Case {
        Row row;
        const char* key;
        std::shared_ptr<tov::Switch> ZKSettingsEorsViewController::*control;
    };
    const Case cases[] = {
        { Row::AutoSave, ZKSettingsEorsViewController::kAutoSaveKey, &ZKSettingsEorsViewController::autoSaveSwitch },
        { Row::SpatialAudio, ZKSettingsEorsViewController::kSpatialAudioKey, &ZKSettingsEorsViewController::spatialAudioSwitch },
        { Row::PreserveHDR, ZKSettingsEorsViewController::kPreserveHDRKey, &ZKSettingsEorsViewController::preserveHDRSwitch },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Called to bring the row on screen. The switch is read from the screen after this, since
        // the scroll may build the cell, and with it the switch, again.
        cell(c.row);
        auto control = (*screen).*c.control;
        // The first tap must store the opposite of the starting value and the second restore it:
        // auto save goes true, false, true, the other two false, true, false.
        const bool before = control->isOn();
        driver->tap(*control);
        // A key that was never written could also read as false, so the presence of the value is
        // checked apart from the value.
        EXPECT_FALSE(defaults->objectForKey(c.key).isNull());
        EXPECT_EQ(defaults->boolForKey(c.key), !before);
        // Written to disk at once: a fresh store of the same domain reads it.
        EXPECT_EQ(tov::UserDefaults::create(defaults->file())->boolForKey(c.key), !before);
        driver->tap(*control);
        EXPECT_EQ(defaults->boolForKey(c.key), before);
    }
    defaults->setBool(ZKSettingsEorsViewController::kAutoSaveKey, false);
    defaults->setBool(ZKSettingsEorsViewController::kPreserveHDRKey, true);
    defaults->setInteger(ZKSettingsEorsViewController::kDefaultExportFormatKey, 2);
    // Holding the old switch keeps its memory in use, so the new one cannot get the same address
    // and pass for it.
    auto oldSwitch = screen->autoSaveSwitch;
    leaveAndComeBack();
    cell(Row::AutoSave);
    EXPECT_NE(screen->autoSaveSwitch, oldSwitch) << "the cells are built again";
    EXPECT_FALSE(screen->autoSaveSwitch->isOn());
    cell(Row::PreserveHDR);
    EXPECT_TRUE(screen->preserveHDRSwitch->isOn());
    EXPECT_EQ(cell(Row::DefaultExportFormat)->detailTextLabel()->text(), "m4v");
    // An index outside the options (another version's) reads as the default format.
    defaults->setInteger(ZKSettingsEorsViewController::kDefaultExportFormatKey, 99);
    leaveAndComeBack();
    EXPECT_EQ(cell(Row::DefaultExportFormat)->detailTextLabel()->text(), "mp4");
}

TEST_F(SettingsTab, TheExportFormatRowOpensTheRoutedScreenAndShowsTheChoiceOnReturn)
{
    show();
    // Without the compression screens the row does nothing.
    driver->tap(*cell(Row::DefaultExportFormat));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    std::shared_ptr<FormatScreen> format;
    ZKScreenRouter::shared().setFactory(ZKScreenRouter::Route::DefaultExportFormat, [&](const ZKScreenRouter::Request&) {
        format = FormatScreen::create();
        return format;
    });
    driver->tap(*cell(Row::DefaultExportFormat));
    settle();
    ASSERT_TRUE(format);
    EXPECT_EQ(navigation->topViewController(), format);
    // FormatScreen does not set this itself, so it has to come from the code that opens it.
    EXPECT_TRUE(format->hidesBottomBarWhenPushed);
    format->chooseMov();
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(cell(Row::DefaultExportFormat)->detailTextLabel()->text(), "mov");
}

TEST_F(SettingsTab, SectionsRowsAndWhatEachTapDoes)
{
    auto hub = ZKSettingsConfig::shareInstance();
    hub->liteVersionAppId = "1598327702";
    hub->initInfoForRate();
    auto presenter = std::make_shared<settingstest::RecordingPresenter>();
    tov::PromptPresenter::setDefaultPresenter(presenter);
    show();
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    const char* headers[] = { "Settings", "Feedback", "Share" };
    for (int64_t s = 0; s < 3; ++s) {
        EXPECT_EQ(screen->tableViewTitleForHeaderInSection(*table, s), headers[s]);
        EXPECT_EQ(screen->tableViewHeightForHeaderInSection(*table, s), 38);
    }
    EXPECT_EQ(cell(Row::PreserveHDR)->detailTextLabel()->text(), "Only H.265 (HEVC)");

    struct Case {
        Row row;
        const char* title;
        bool disclosure;
        const char* image;
    };
    const Case cases[] = {
        { Row::DefaultExportFormat, "Default Export Format", true, nullptr },
        { Row::CleanCache, "Clear Cache", true, nullptr },
        { Row::Rate, "Rate Us", true, "rate" },
        { Row::Suggestion, "Suggections", false, "fadeback" },
        { Row::CommonQuestion, "Top Questions", true, nullptr },
        { Row::ShareToFriend, "Tell a friend", false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto row = cell(c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->textLabel()->text(), c.title);
        EXPECT_EQ(row->accessoryType() == tov::TableViewCellAccessoryType::DisclosureIndicator, c.disclosure);
        EXPECT_EQ(row->imageView()->image() != nullptr, c.image != nullptr);
        if (c.image) {
            EXPECT_EQ(row->imageView()->image(), tov::ImageResources::named(c.image));
        }
    }

    // A switch row only deselects.
    driver->tap(cell(Row::SpatialAudio)->textLabel()->convertPointToView(cell(Row::SpatialAudio)->textLabel()->bounds().center(), nullptr));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(tov::UserDefaults::standard()->objectForKey(ZKSettingsEorsViewController::kSpatialAudioKey).isNull());

    // "Top Questions" and the help button push the question list without the tab bar.
    driver->tap(*cell(Row::CommonQuestion));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKCommonQuestionEsmoViewController>(navigation->topViewController()));
    EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed);
    navigation->popViewController(false);
    settle();
    auto help = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->style(), tov::BarButtonItemStyle::Done);
    help->trigger();
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKCommonQuestionEsmoViewController>(navigation->topViewController()));
    EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed);
    navigation->popViewController(false);
    settle();

    // "Rate Us" opens the rating page of the app in the store.
    driver->tap(*cell(Row::Rate));
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(tov::StoreProductPage::shared()->currentIdentifier(), "1598327702");
    EXPECT_EQ(tov::StoreProductPage::shared()->currentKind(), tov::StorePageKind::WriteReview);
    EXPECT_TRUE(hub->isThisBrimvaleVersionRated());
}

TEST_F(SettingsTab, TheCacheSizeCountsTheTwoFoldersInDecimalUnitsWithoutFollowingLinks)
{
    const fs::path tmp = tov::Sandbox::current()->temporaryDirectory();
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    struct Case {
        uint64_t bytes;
        const char* shown;
    };
    // The cases sit on the unit borders: 999 stays in bytes and 1000 is already 1.0KB, because a
    // unit is 1000 and not 1024. KB and MB get one decimal, GB two.
    const Case cases[] = { { 999, "999B" }, { 1000, "1.0KB" }, { 1'500'000, "1.5MB" }, { 2'000'000'000, "2.00GB" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::remove_all(tmp);
        fs::remove_all(work);
        // Split over both folders, one part nested.
        sparseFile(tmp / "a.bin", c.bytes / 2);
        // Integer halves lose a byte on odd sizes, so the second file takes the rest: 999 becomes
        // 499 and 500.
        sparseFile(work / "nested/deeper/b.bin", c.bytes - c.bytes / 2);
        EXPECT_EQ(ZKSettingsEorsViewController::cacheSize(), static_cast<int64_t>(c.bytes));
        EXPECT_EQ(ZKStringFormat::stringWithFileSizeInThousands(static_cast<uint64_t>(ZKSettingsEorsViewController::cacheSize())), c.shown);
    }
    fs::remove_all(tmp);
    fs::remove_all(work);
    EXPECT_EQ(ZKSettingsEorsViewController::cacheSize(), 0) << "missing folders count nothing";

    fs::create_directories(tmp);
    // Following the file link or the folder link to the documents would add these 5,000,000,000
    // bytes, and following loop, which leads back to its own folder, would count that folder into
    // itself. The sum below has room for neither.
    sparseFile(tov::Sandbox::current()->documentsDirectory() / "big.mp4", 5'000'000'000);
    fs::create_symlink(tov::Sandbox::current()->documentsDirectory() / "big.mp4", tmp / "link.mp4");
    fs::create_directory_symlink(tmp, tmp / "loop");
    fs::create_directory_symlink(tov::Sandbox::current()->documentsDirectory(), tmp / "documents");
    // A symbolic link's own size is the length of the path it holds, so the expected total is the
    // three target lengths added. The other cache folder is missing at this point and adds
    // nothing.
    const int64_t links = static_cast<int64_t>(fs::read_symlink(tmp / "link.mp4").string().size() + fs::read_symlink(tmp / "loop").string().size()
        + fs::read_symlink(tmp / "documents").string().size());
    EXPECT_EQ(ZKSettingsEorsViewController::cacheSize(), links) << "each link counts its own size only";
    EXPECT_EQ(ZKSettingsEorsViewController::folderSizeForPath((tmp / "nothing").string()), 0);
    EXPECT_EQ(ZKSettingsEorsViewController::fileSizeForFilePath((tmp / "nothing").string()), 0);
    show();
    EXPECT_EQ(cell(Row::CleanCache)->detailTextLabel()->text(), std::to_string(links) + "B");
}

namespace {

// A read-only folder keeps its entries even from root: the removal runs with an
// ordinary user's file-system identity, whose rights a mode can restrict.
class WithoutFileSystemPrivileges {
public:
    // Takes the folders whose entries must stay removable. Without root the modes already apply to
    // the process, so nothing is changed. As root, the constructor opens the folders, then gives
    // up the file-system identity, and with it the right to ignore modes. Linux keeps this
    // identity per thread, so the removal has to run on the thread that made the object and within
    // its life.
    explicit WithoutFileSystemPrivileges(const std::vector<fs::path>& writableFolders)
    {
        if (::geteuid() != 0)
            return;
        // The test's device lives in a private temporary folder: its ancestors must let
        // the ordinary user through.
        for (const auto& folder : writableFolders) {
            // This has to come before the identity changes, since the ordinary user may not change
            // the modes of root's files. Deleting an entry needs write permission on its folder;
            // reaching the folder needs execute permission on the folders above it, which the loop
            // adds on the way up to the root.
            fs::permissions(folder, fs::perms::all);
            for (fs::path up = folder.parent_path(); up.has_relative_path() && up != up.root_path(); up = up.parent_path())
                fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
        }
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        m_dropped = true;
    }
    ~WithoutFileSystemPrivileges()
    {
        if (!m_dropped)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }

private:
    static constexpr unsigned kNobody = 65534;
    bool m_dropped { false };
};

}

TEST_F(SettingsTab, ClearCacheSaysSuccessOnlyWhenEverythingWentAndShowsWhatIsLeft)
{
    const fs::path tmp = tov::Sandbox::current()->temporaryDirectory();
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    sparseFile(tmp / "a.bin", 4000);
    sparseFile(work / "b.bin", 6000);
    show();
    EXPECT_EQ(cell(Row::CleanCache)->detailTextLabel()->text(), "10.0KB");
    driver->tap(*cell(Row::CleanCache));
    driver->advance(0.3);
    EXPECT_FALSE(driver->findVisible("Success").empty());
    EXPECT_EQ(cell(Row::CleanCache)->detailTextLabel()->text(), "0B");
    // The message is looked at 0.3, 0.9 and 1.5 seconds after the tap: there, still there, gone.
    driver->advance(0.6);
    EXPECT_FALSE(driver->findVisible("Success").empty());
    driver->advance(0.6);
    settle();
    EXPECT_TRUE(driver->findVisible("Success").empty()) << "gone after one second";

    sparseFile(tmp / "locked/kept.bin", 3000);
    sparseFile(work / "c.bin", 2000);
    // Read and execute but no write: kept.bin can be listed but not deleted, because removing an
    // entry changes its folder.
    fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    {
        // The braces end the reduced identity right after the tap, so the clearing has to happen
        // inside the tap itself, and the mode change below runs with full rights again.
        WithoutFileSystemPrivileges unprivileged({ tmp, work });
        driver->tap(*cell(Row::CleanCache));
    }
    driver->advance(0.3);
    fs::permissions(tmp / "locked", fs::perms::owner_all);
    EXPECT_FALSE(driver->findVisible("Failed").empty());
    EXPECT_TRUE(driver->findVisible("Success").empty());
    EXPECT_TRUE(fs::exists(tmp / "locked/kept.bin"));
    EXPECT_FALSE(fs::exists(work / "c.bin")) << "the rest is still cleared";
    EXPECT_EQ(cell(Row::CleanCache)->detailTextLabel()->text(), "3.0KB");
}

TEST_F(SettingsTab, TheFreeSpaceHeader)
{
    struct Colours {
        float ratio;
        std::vector<tov::Color> expected;
    };
    // Values on both sides of the two limits: 0.3 is still green alone and 0.31 adds yellow; 0.8
    // still has two colours and 0.81 has four.
    const Colours bands[] = {
        { 0.0f, { tov::Color::green() } },
        { 0.3f, { tov::Color::green() } },
        { 0.31f, { tov::Color::green(), tov::Color::yellow() } },
        { 0.8f, { tov::Color::green(), tov::Color::yellow() } },
        { 0.81f, { tov::Color::green(), tov::Color::yellow(), tov::Color::orange(), tov::Color::red() } },
        { 1.0f, { tov::Color::green(), tov::Color::yellow(), tov::Color::orange(), tov::Color::red() } },
    };
    for (const auto& band : bands) {
        SCOPED_TRACE(band.ratio);
        EXPECT_EQ(ZKToolsMemoryEsmoView::calculateColorsWithPercent(band.ratio), band.expected);
    }

    // A fixed free space, so the figures do not move with the machine's disk.
    settingstest::setDeviceSettings({ { ZKFileManagerPaths::kFreeDiskBytesSetting, "12340000000" } });
    show();
    auto header = screen->memoryView();
    ASSERT_TRUE(header);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), header);
    EXPECT_EQ(header->frame(), tov::Rect(0, 0, 390, 110));
    // Decimal here too: 12,340,000,000 bytes are 12.34 GB, with a space before the unit that the
    // cache size does not have.
    EXPECT_EQ(ZKMemoryEorsUtil::freeDiskSpaceInString(), "12.34 GB");
    EXPECT_EQ(header->remainingSpaceLabel()->text(), "Free space: 12.34 GB");
    EXPECT_EQ(header->describeLabel()->text(), "How to free up storage space? >");
    // The frames follow from the 390 by 110 header: 390 less 16 at either side is 358. The text
    // ends at 48, the bar begins 8 lower at 56 and ends at 60, where the link begins; the link
    // ends at 100, 10 above the bottom.
    EXPECT_EQ(header->remainingSpaceLabel()->frame(), tov::Rect(16, 8, 358, 40));
    EXPECT_EQ(header->progressBar()->frame(), tov::Rect(16, 56, 358, 4));
    EXPECT_EQ(header->describeLabel()->frame(), tov::Rect(16, 60, 358, 40));
    EXPECT_FLOAT_EQ(static_cast<float>(header->progressBar()->progress()), ZKMemoryEorsUtil::usedSpaceRatioInFloat());

    // The header's parts are tapped one after another, as a tap on any of the three must reach the
    // header; the pop brings the tab back for the next.
    for (const auto& part : std::vector<std::shared_ptr<tov::View>> { header->remainingSpaceLabel(), header->progressBar(), header->describeLabel() }) {
        SCOPED_TRACE(part->className());
        driver->tap(*part);
        settle();
        ASSERT_TRUE(std::dynamic_pointer_cast<ZKFreeUpEsmoViewController>(navigation->topViewController()));
        EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed);
        navigation->popViewController(false);
        settle();
    }
    // Built once: coming back keeps the same header and its figures.
    const std::string figures = header->remainingSpaceLabel()->text();
    // 1000 free bytes would give another text, so a header made again, or one that refreshed
    // itself, would show.
    settingstest::setDeviceSettings({ { ZKFileManagerPaths::kFreeDiskBytesSetting, "1000" } });
    leaveAndComeBack();
    EXPECT_EQ(screen->memoryView(), header);
    EXPECT_EQ(header->remainingSpaceLabel()->text(), figures);

    header->setDelegate({});
    driver->tap(*header->describeLabel());
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "without a delegate a tap does nothing";
}

TEST_F(SettingsTab, TheTableEndsAboveTheBannerWhateverItReports)
{
    // Set before show(), so the first layout already has a banner. The strategy answers inside the
    // call, so the heights can be checked right after, without waiting.
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    show();
    const double offset = screen->bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const double height = screen->view()->bounds().height();
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().height(), height - offset - 50);
    // Without the banner the table gains its 50 points and the bottom offset stays reserved;
    // fetching again must give the same height as before.
    screen->tempRemoveBannerAd();
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().height(), height - offset);
    screen->fetchAndShowBannerAdIfNeeded();
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().height(), height - offset - 50);
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().maxY(), screen->bannerParentView()->frame().minY());
}

TEST_F(SettingsTab, AScreenshotOfTheTabOnAPhone)
{
    show();
    auto shot = driver->screenshot(1);
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/settings-tab-phone.png");
    auto inWindowOf = [](const tov::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    // The grouped grey behind the rows, white rows, the used-space bar starting green.
    const tov::Rect bar = inWindowOf(*screen->memoryView()->progressBar());
    // One point inside the left end, where the gradient starts. The tolerance is 0.1 instead of
    // the default 0.03, which leaves room for the colour moving towards the next one.
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ bar.minX() + 1, bar.midY() }), tov::Color::green(), 0.1));
    // cell() scrolls, but the picture is already taken, so the positions read from here on fit it
    // as long as this row needs no scrolling.
    auto autoSave = cell(Row::AutoSave);
    const tov::Rect row = inWindowOf(*autoSave);
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ row.minX() + 4, row.midY() }), tov::SystemColor::secondarySystemGroupedBackground()));
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ 2, inWindowOf(*screen->memoryView()).maxY() + 10 }), tov::SystemColor::systemGroupedBackground()));
    // The help button keeps its own colours: the light disc inside its blue ring.
    auto barItems = driver->navigationBarItems(true);
    ASSERT_FALSE(barItems.empty());
    const tov::Point help = inWindowOf(*barItems.front()).center();
    // The colour is about 0.91, 0.95, 1.0. White differs by 0.09 in red, more than the 0.06
    // allowed, so a plain white disc would not pass.
    EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ help.x - 7, help.y + 1 }), tov::Color(0xE8 / 255.0, 0xF1 / 255.0, 1.0), 0.06));
    // The white knob of a switch that is off stands at the left end; when it is on, the spot 8
    // points in shows the track's colour.
    const tov::Rect toggle = inWindowOf(*screen->autoSaveSwitch);
    EXPECT_FALSE(settingstest::near(shot.value()->colorAt({ toggle.minX() + 8, toggle.midY() }), tov::Color::white(), 0.1)) << "the switch is on";
}
