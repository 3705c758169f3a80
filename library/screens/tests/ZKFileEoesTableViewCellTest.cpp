/*
 * Checks what the library's file and folder cells display and how they follow the item behind
 * them. Some tests build a cell by hand around one item; others put the whole screen up with
 * show() and find the cell by file name. In both cases the test changes the item through its
 * setters and then reads the cell's labels and views, so an update has to reach the row by way of
 * the item. The screen tests that set durations, sizes or thumbnails themselves stop the shared
 * parser queue first, so that parsed values don't arrive in between.
 */
#include "LibraryScreenTestSupport.h"

#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKFolderEoesModel.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "library/screens/ZKFolderEoesTableViewCell.h"
#include "library/screens/ZKOSFileEoesIcons.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SystemColor.h"

using namespace library_test;
using std::chrono::hours;
using std::chrono::seconds;

namespace {

// Builds a row outside any table. The frame comes before the layout pass, which needs a size to
// place the subviews in, and the layout is done here so that callers can read the views at once.
std::shared_ptr<ZKFileEoesTableViewCell> rowFor(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto cell = ZKFileEoesTableViewCell::create("fileCellId", false);
    cell->setFrame({ 0, 0, 390, 60 });
    cell->setFileModel(item);
    cell->layoutIfNeeded();
    return cell;
}

// The index found in fileModels is used as the row number in section 0, so the lookup holds only
// while the list and the table are in step. A name that isn't listed gives null, and so does a
// cell of another type, through the cast.
std::shared_ptr<ZKFileEoesTableViewCell> rowAt(ZKFileLibraryEoesViewController& screen, const std::string& name)
{
    for (size_t row = 0; row < screen.fileModels.size(); ++row) {
        if (screen.fileModels[row]->fileName == name)
            return std::dynamic_pointer_cast<ZKFileEoesTableViewCell>(screen.mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
    }
    return nullptr;
}

}

TEST_F(LibraryScreenTest, RowsShowCountsSizesAndRelativeDates)
{
    // Dates the path last and hands it back, so a case can do both in one expression. For a folder
    // the order matters: creating a file in it renews its modification time, so "three" gets its
    // files before its date.
    auto dated = [](const std::string& path, seconds age) {
        setModificationTime(path, age);
        return path;
    };
    struct Case {
        std::function<std::string()> make;
        std::string size;
        std::string date;
    };
    // Ages are cut to whole units of the largest one that fits: 49 hours read as 2 days and 9 days
    // as 1 week. A folder shows its number of entries where a file shows its size. The paths are
    // made by functions, so each is created and dated just before its row is read.
    const Case cases[] = {
        { [&] { file("three/a"); file("three/b"); file("three/c"); return dated(folder("three"), hours(5)); }, "3 Item", "5 hours ago" },
        { [&] { return dated(folder("empty"), hours(24 * 9)); }, "0 Item", "1 week ago" },
        { [&] { return file("notes.txt", hours(49), std::string(1500, 'x')); }, "1.5KB", "2 days ago" },
        { [&] { return file("tiny.txt", hours(3), "12345678901"); }, "11B", "3 hours ago" },
    };
    for (const auto& c : cases) {
        auto path = c.make();
        SCOPED_TRACE(path);
        auto row = rowFor(ZKFileEoesModel::initWithFilePath(path));
        EXPECT_EQ(row->filenameLabel()->text(), fs::path(path).filename().string());
        EXPECT_EQ(row->filesizeLabel()->text(), c.size);
        EXPECT_EQ(row->createTimeLabel()->text(), c.date);
        EXPECT_TRUE(row->mediaInfoView()->isHidden());
    }
}

TEST_F(LibraryScreenTest, TheProgressBarShowsOnlyBetweenFiveAndNinetyFivePercent)
{
    auto clip = file("clip.mp4", seconds(0), std::string(64, 'v'));
    struct Case {
        double position;
        bool shown;
    };
    // Both limits are exclusive: 0.05 and 0.95 still hide the bar, while 0.051 shows it.
    for (auto c : { Case { 0.05, false }, Case { 0.95, false }, Case { 0.5, true }, Case { 0.0, false }, Case { 0.051, true } }) {
        SCOPED_TRACE(c.position);
        auto item = ZKFileEoesModel::initWithFilePath(clip);
        // The position is set before the row gets the item, so this covers what setFileModel
        // reads, not a later change.
        item->setLastPosition(c.position);
        auto row = rowFor(item);
        EXPECT_EQ(!row->progressView()->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(row->progressView()->progress(), static_cast<float>(c.position));
        }
    }
}

TEST_F(LibraryScreenTest, MediaInformationAndThumbnailsArriveInTheShownRowsWithoutAReload)
{
    // The parser waits, so the video's information arrives when the test says.
    ZKFileParserEoesQueue::sharedFileParserQueue()->stop();
    file("clip.mp4", seconds(30), std::string(64, 'v'));
    file("photo.jpg", seconds(20), std::string(64, 'j'));
    file("paper.pdf", seconds(10), std::string(64, 'p'));
    show();
    auto video = rowAt(*root, "clip.mp4");
    ASSERT_TRUE(video);
    // Taken before any value changes. At the end the same cell object and the same count together
    // show that the table built no new row for the updates.
    const auto created = root->mTableView()->cellsCreatedCount();
    EXPECT_EQ(video->iconImageView()->image(), ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath(inDocuments("clip.mp4")));
    EXPECT_TRUE(video->iconImageView()->image());
    EXPECT_TRUE(video->mediaInfoView()->isHidden());

    auto item = video->fileModel();
    // The setter alone has to reveal the info view, since nothing here touches the row or the
    // table. Durations are in milliseconds: 7000 gives 0:07.
    item->setMediaDuration(7000);
    EXPECT_FALSE(video->mediaInfoView()->isHidden());
    EXPECT_EQ(video->timeLengthLabel()->text(), "0:07");
    // A 5.8 s split segment reads as the picker lists it, rounded.
    item->setMediaDuration(5800);
    EXPECT_EQ(video->timeLengthLabel()->text(), "0:06");
    // Sizes are cut, not rounded as durations are: 1280.7 gives 1280, where rounding would give
    // 1281.
    item->setVideoSize({ 1280.7, 720.2 });
    EXPECT_EQ(video->videoSizeLabel()->text(), "1280x720");
    EXPECT_EQ(rowAt(*root, "clip.mp4"), video);
    EXPECT_EQ(root->mTableView()->cellsCreatedCount(), created);

    auto photo = rowAt(*root, "photo.jpg");
    // The thumbnail is computed outside this call, so the main loop has to run until it is there.
    // It arrives although the parser queue is stopped.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return photo->fileModel()->computedThumbnail() != nullptr; }));
    EXPECT_EQ(photo->iconImageView()->image(), photo->fileModel()->computedThumbnail());
    EXPECT_TRUE(photo->mediaInfoView()->isHidden());
    auto pdf = rowAt(*root, "paper.pdf");
    ASSERT_TRUE(pdf->iconImageView()->image());
    EXPECT_EQ(pdf->iconImageView()->image(), ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath(inDocuments("paper.pdf")));
}

TEST_F(LibraryScreenTest, ARowHandedAnotherItemStopsObservingTheOldOne)
{
    auto first = ZKFileEoesModel::initWithFilePath(file("one.mp4", seconds(0), std::string(64, 'v')));
    auto second = ZKFileEoesModel::initWithFilePath(file("two.mp4", seconds(0), std::string(64, 'v')));
    auto row = rowFor(first);
    // The row is emptied before it gets its next item, as a table does with a recycled cell. If it
    // still observed the first item, the 65000 ms set below would show as 1:05.
    row->prepareForReuse();
    row->setFileModel(second);
    first->setMediaDuration(65000);
    EXPECT_EQ(row->timeLengthLabel()->text(), "");
    second->setMediaDuration(5000);
    EXPECT_EQ(row->timeLengthLabel()->text(), "0:05");
    // A null item ends the observation but leaves the text alone: 9000 ms would read 0:09, yet the
    // label keeps 0:05.
    row->setFileModel(nullptr);
    second->setMediaDuration(9000);
    EXPECT_EQ(row->timeLengthLabel()->text(), "0:05");
}

TEST_F(LibraryScreenTest, FolderRowsIndentByLevelAndGreyWhenDisabled)
{
    struct Case {
        int64_t level;
        double width;
        tov::Rect icon;
        tov::Rect label;
    };
    // The icon starts at 8 + 40 * level, the label 48 points further, and the label ends 8 points
    // before the cell's edge. At level 3 that is 8 + 120 = 128, then 176, and a width of 320 - 176
    // - 8 = 136. At level 7 the width would be 320 - 336 - 8 = -24, so the minimum applies and the
    // label runs past the edge.
    const Case cases[] = {
        { 3, 320, { 128, 5, 40, 40 }, { 176, 5, 136, 40 } },
        { 0, 320, { 8, 5, 40, 40 }, { 56, 5, 256, 40 } },
        // The label never gets narrower than 50 points.
        { 7, 320, { 288, 5, 40, 40 }, { 336, 5, 50, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        auto node = ZKFolderEoesModel::initWithFullPath(inDocuments("A"));
        node->level = c.level;
        node->folderName = "A";
        auto row = ZKFolderEoesTableViewCell::create("folderCellId");
        row->setFrame({ 0, 0, c.width, 50 });
        row->setFolderModel(node);
        EXPECT_EQ(row->iconImageView()->frame(), c.icon);
        EXPECT_EQ(row->folderNameLabel()->frame(), c.label);
        EXPECT_EQ(row->folderNameLabel()->text(), "A");
        EXPECT_TRUE(row->iconImageView()->image());
    }
    auto row = ZKFolderEoesTableViewCell::create("folderCellId");
    row->setDisableSelect(true);
    EXPECT_EQ(row->folderNameLabel()->textColor(), tov::SystemColor::systemGray());
    // The disabled state belongs to the folder shown, not to the cell. Without the reset a
    // recycled cell would show an enabled folder in grey.
    row->prepareForReuse();
    EXPECT_FALSE(row->disableSelect());
    EXPECT_EQ(row->folderNameLabel()->textColor(), tov::SystemColor::label());
}

TEST_F(LibraryScreenTest, AReloadKeepsTheThumbnailsAndSizesOfUnchangedFiles)
{
    ZKFileParserEoesQueue::sharedFileParserQueue()->stop();
    file("clip.mp4", seconds(30), std::string(64, 'v'));
    file("other.mp4", seconds(20), std::string(64, 'v'));
    show();
    auto picture = generator->firstPicture;
    // Both items get the same picture and size, so after the reload the change on disk is what
    // separates the two rows.
    for (const auto& item : root->fileModels) {
        item->setComputedThumbnail(picture);
        item->setVideoSize({ 640, 480 });
    }
    // Changes both the length, from 64 to 80 bytes, and the date, from 20 seconds ago to now.
    file("other.mp4", seconds(0), std::string(80, 'w'));
    root->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    auto clip = rowAt(*root, "clip.mp4");
    EXPECT_EQ(clip->iconImageView()->image(), picture);
    EXPECT_EQ(clip->videoSizeLabel()->text(), "640x480");
    // A file that changed waits for its own.
    EXPECT_NE(rowAt(*root, "other.mp4")->iconImageView()->image(), picture);
}
