/*
 * Drives the picker's album list against a test photo library and reads the results from its
 * cells. The fixture opens a picker on its list for a flow and waits until albums have loaded; the
 * tests then look at the leading companion row, at the name, count and badge of an album row, and
 * at a poster that answers after its cell was reused. Items must be in the library before
 * openList, whose wait ends once the album array is no longer empty.
 */
#include "picker/screens/FenwaAlbumPickerController.h"
#include "picker/screens/ZKOSFenwaAlbumIccpCell.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/services/StoreProductViewController.h"

#include <gtest/gtest.h>

namespace {

class AlbumList : public picker_test::PickerScreens {
protected:
    // The picker opened on its album list for a flow.
    std::shared_ptr<FenwaAlbumPickerController> openList(int64_t flow, int64_t maxImagesCount = 9)
    {
        auto made = makePicker(maxImagesCount, true, false, flow);
        present(made);
        auto list = made->albumPickerController();
        // The albums may arrive after the list is presented, so the main loop runs until both the
        // table and some albums exist. EXPECT rather than ASSERT, because a fatal gtest assertion
        // needs a function returning void.
        EXPECT_TRUE(tov::test::runMainUntil([&] { return list->tableView() && !list->albumArr().empty(); }));
        driver->advance(0.5);
        return list;
    }
    std::vector<std::string> rowTexts(const std::shared_ptr<FenwaAlbumPickerController>& list)
    {
        std::vector<std::string> texts;
        auto table = list->tableView();
        table->layoutIfNeeded();
        // Album cells give their title label, other cells such as the companion row their plain
        // text label. A row without a cell adds nothing, so a caller comparing the size with
        // albumArr also notices a row that failed to appear.
        for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath(tov::IndexPath::forRow(row, 0));
            if (auto album = std::dynamic_pointer_cast<ZKOSFenwaAlbumIccpCell>(cell))
                texts.push_back(album->titleLabel()->text());
            else if (cell)
                texts.push_back(cell->textLabel()->text());
        }
        return texts;
    }
};

TEST_F(AlbumList, TheCompanionRowLeadsEveryFlowButTheDeleteFlowsAndOpensTheStorePage)
{
    openLibrary();
    addVideo("clip.mov");
    struct Case {
        int64_t flow;
        bool companion;
    };
    for (const auto& c : std::vector<Case> { { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 5, true }, { 9, true }, { 10, true } }) {
        SCOPED_TRACE(testing::Message() << "flow " << c.flow);
        auto list = openList(c.flow);
        const auto texts = rowTexts(list);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front() == "Compress Non-Photo Library Files", c.companion);
        // The companion row is the one row without an album: with two albums, flow 1 must give
        // three texts and flow 2 two.
        EXPECT_EQ(static_cast<int64_t>(texts.size()), static_cast<int64_t>(list->albumArr().size()) + (c.companion ? 1 : 0));
        // The next round presents a new picker on the same host, so this one has to be gone first.
        host->dismissViewController(false);
        driver->runUntilIdle();
    }

    auto list = openList(1);
    driver->tap(*list->tableView()->cellForRowAtIndexPath(tov::IndexPath::forRow(0, 0)));
    driver->advance(1);
    auto page = std::dynamic_pointer_cast<tov::StoreProductViewController>(list->presentedViewController());
    ASSERT_NE(page, nullptr) << "the store page opens instead of a grid";
    EXPECT_EQ(picker->viewControllers().size(), 1u);
    EXPECT_EQ(page->productIdentifier(), FenwaAlbumPickerController::kPellicornAppStoreIdentifier);
    EXPECT_TRUE(page->isLoaded());
    EXPECT_EQ(driver->findByIdentifier("store.identifier")->visibleText(), std::string("App ") + FenwaAlbumPickerController::kPellicornAppStoreIdentifier);
    driver->tap(*driver->findByIdentifier("store.close"));
    driver->advance(1);
    EXPECT_EQ(list->presentedViewController(), nullptr) << "Close tells the list, which dismisses the page";
}

TEST_F(AlbumList, AnAlbumRowShowsItsNameAndCountAndABadgeWithItsSelectedItems)
{
    openLibrary();
    std::vector<std::string> identifiers;
    for (int i = 0; i < 12; ++i)
        identifiers.push_back(addVideo("trip" + std::to_string(i) + ".mov", 1));
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            tov::AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Trips")->addAssetsWithIdentifiers(identifiers);
                        })
                     .isError());

    auto list = openList(2);
    // Looks the row up afresh at each call, since a reload may put the album in another cell. It
    // matches the model's name because the label also carries the count; the result is null while
    // no such cell is laid out.
    auto tripsRow = [&]() -> std::shared_ptr<ZKOSFenwaAlbumIccpCell> {
        auto table = list->tableView();
        table->layoutIfNeeded();
        for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<ZKOSFenwaAlbumIccpCell>(table->cellForRowAtIndexPath(tov::IndexPath::forRow(row, 0)));
            if (cell && cell->model() && cell->model()->name == "Trips")
                return cell;
        }
        return nullptr;
    };
    auto cell = tripsRow();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "Trips  (12)");
    const auto& runs = cell->titleLabel()->attributedText().runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().color, tov::Color::lightGray()) << "the count is light grey";
    EXPECT_TRUE(cell->selectedCountButton()->isHidden()) << "nothing selected: no badge";
    ASSERT_TRUE(tov::test::runMainUntil([&] { return cell->posterImageView()->image() != nullptr; }));

    // Three of its items selected (as other model objects of the same assets): every
    // appearance recounts.
    for (int i = 0; i < 3; ++i)
        picker->addSelectedModel(ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(assetFor(identifiers[i])));
    // The recount may finish later than this call, hence the polling below, which also tolerates
    // the row being absent meanwhile.
    list->configTableView();
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        auto shown = tripsRow();
        return shown && shown->model()->selectedCount == 3;
    }));
    cell = tripsRow();
    EXPECT_FALSE(cell->selectedCountButton()->isHidden());
    EXPECT_EQ(cell->selectedCountButton()->currentTitle(), "3");
    EXPECT_EQ(cell->selectedCountButton()->backgroundColor(), picker->iconThemeColor);
}

TEST_F(AlbumList, APosterArrivingAfterTheCellWasReusedIsDropped)
{
    openLibrary();
    addVideo("a.mov", 1);
    auto album = ZKOSFenwaAlbumIccpModel::create();
    // The count is checked right after this call with no wait, so the completion has to run before
    // it returns; otherwise the placeholder made above would be read.
    ZKOSFenwaImageIccpManager::manager()->getCameraRollAlbumWithFetchAssetsCompletion(true, [&](auto made) { album = made; });
    ASSERT_GT(album->count, 0);
    auto cell = ZKOSFenwaAlbumIccpCell::create(tov::TableViewCellStyle::Default, "FenwaAlbumCell");
    cell->setModel(album);
    EXPECT_EQ(cell->posterImageView()->image(), nullptr) << "the poster comes later";
    // Reused for an empty album before the poster came.
    cell->prepareForReuse();
    cell->setModel(ZKOSFenwaAlbumIccpModel::create());
    // A second cell asking for the same poster after the first shows when both answered.
    auto witness = ZKOSFenwaAlbumIccpCell::create(tov::TableViewCellStyle::Default, "FenwaAlbumCell");
    witness->setModel(album);
    // The witness shows that this album does have a poster and that it was delivered, so the empty
    // image view below means a dropped answer and not one still on its way.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return witness->posterImageView()->image() != nullptr; }));
    driver->runUntilIdle();
    EXPECT_EQ(cell->posterImageView()->image(), nullptr);
}

}
