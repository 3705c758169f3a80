// The compress road end to end on a temporary device: two generated clips with sound
// are compressed through the compress screen with a custom bit rate typed in the
// advanced page's sheet, by the real driver and queue, and the result screen shows
// the files written into Documents. The picker is left out: the screen is handed the
// models the home screen makes of the picked assets.

#include "PageTestSupport.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCell.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKExpertParameterEsrtViewController.h"
#include "compression/screens/ZKPreviewEmslTableViewCell.h"
#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKOSVideoBitRateActionEmslSheet.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/ui/ProgressHUD.h"

#include <filesystem>
#include <set>

using namespace pagetest;

// Drives one pass through the screens by taps and typing, then compares three accounts of each
// output: the estimate shown before the start, the size the model and the row report afterwards,
// and the file on disk. The figures have to agree between the stages, so the models made here are
// followed by pointer to the end.
TEST_F(PageTest, TwoClipsAreCompressedEndToEndAtATypedBitRate)
{
    tov::test::ClipSpec spec;
    spec.seconds = 4;
    spec.noisy = true;
    spec.audioChannels = { 2 };
    spec.width = 320;
    spec.height = 180;
    // Both clips are made well above the 1000 kbps typed later (3000 and 4000), so an output near
    // 1000 shows that the typed rate took effect.
    spec.bitRate = 3'000'000;
    auto first = importedModel("IMG_0101.mp4", spec);
    spec.width = 480;
    spec.height = 272;
    spec.bitRate = 4'000'000;
    auto second = importedModel("IMG_0102.mp4", spec);

    auto screen = ZKCompressVideoEmslViewController::create();
    screen->setVideoAssetModels({ first, second });
    auto root = tov::ViewController::create();
    auto navigation = tov::NavigationController::create(root);
    window->setRootViewController(navigation);
    driver->runUntilIdle();
    navigation->pushViewController(screen, false);
    // The page is tapped only once the loading view is gone.
    ASSERT_TRUE(waitFor([&] { return !screen->loadingView(); }));

    // The advanced page, its bit-rate sheet, a typed 1000 kbps, OK.
    driver->tap(*screen->pageViewController()->titleButtons()[1]);
    driver->runUntilAnimationsEnd(2);
    auto expert = screen->expertParameterViewController();
    driver->tap(*expert->tableView()->cellForRowAtIndexPath({ 0, 4 }));
    driver->runUntilAnimationsEnd(3);
    // The sheet is presented inside a navigation controller of its own, so it is reached as that
    // controller's top screen. The asserts stop the test here if the tapped row opened something
    // else.
    auto sheetNavigation = std::dynamic_pointer_cast<tov::NavigationController>(expert->presentedViewController());
    ASSERT_TRUE(sheetNavigation);
    auto sheet = std::dynamic_pointer_cast<ZKOSVideoBitRateActionEmslSheet>(sheetNavigation->topViewController());
    ASSERT_TRUE(sheet);
    auto customize = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(sheet->collectionView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(customize);
    // The tap gives the field the focus, so that the typed digits go into it.
    driver->tap(driver->tapPointOf(*customize->textField()));
    driver->type("1000");
    driver->tap(*sheet->headerView()->doneButton());
    driver->runUntilAnimationsEnd(3);
    driver->advance(0.5);
    // The option holds the typed text itself, as a string in kbps, not a number of bits.
    EXPECT_EQ(screen->factory()->bitRateParameter->selectedOption, "1000");

    // Each row reads its estimate.
    std::vector<uint64_t> estimates;
    // The estimates are kept now, in the order the models were handed over, to be held against the
    // written files once the compression is over.
    for (int64_t row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<ZKPreviewEmslTableViewCell>(screen->previewTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = screen->videoAssetModels()[size_t(row)];
        EXPECT_EQ(cell->afterVideoFileSizeLabel()->text(), "≈" + ZKStringFormat::stringWithFileSizeInThousands(model->afterVideoFileSize));
        estimates.push_back(model->afterVideoFileSize);
    }

    // Start: the HUD counts the two videos, then the result screen follows.
    auto startItem = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(startItem);
    driver->tap(*driver->navigationBarItems(true).front());
    std::set<std::string> labels;
    std::shared_ptr<ZKBatchCompressEndEmslViewController> result;
    // The predicate also collects: each time it runs it notes the HUD's current text, because the
    // HUD's texts have to be caught while the compression runs. The set folds repeated texts into
    // one, and the wait ends when the result screen is on top.
    ASSERT_TRUE(waitFor(
        [&] {
            if (auto hud = screen->compressWaitingView())
                labels.insert(hud->label()->text());
            result = std::dynamic_pointer_cast<ZKBatchCompressEndEmslViewController>(navigation->topViewController());
            return result != nullptr;
        },
        3000));
    EXPECT_TRUE(labels.count("Compressing 1/2")) << labels.size();
    EXPECT_TRUE(labels.count("Compressing 2/2"));
    driver->runUntilAnimationsEnd(2);
    EXPECT_NE(result->afterTitleLabel()->text().find("Number of videos: 2"), std::string::npos);

    for (int64_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<ZKBrimvaleEndEmslTableViewCell>(result->mTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = cell->assetModel();
        // The name follows the model and not the row number, so the checks hold in whichever order
        // the result screen lists the two.
        const std::string name = model == first ? "IMG_0101.mp4" : "IMG_0102.mp4";
        EXPECT_EQ(model->destFilePath, ZKFileManagerPaths::pathInDocuments(name));
        ASSERT_TRUE(std::filesystem::exists(model->destFilePath));
        // The size on disk is the reference; the model's figure and the row's text must both match
        // it exactly.
        const uint64_t written = std::filesystem::file_size(model->destFilePath);
        EXPECT_EQ(model->afterRealFileSize, written);
        EXPECT_EQ(cell->afterCompressedLabel()->text(), "Compressed: " + ZKStringFormat::stringWithFileSizeInThousands(written));
        EXPECT_EQ(cell->beforeFileSizeLabel()->text(), ZKStringFormat::stringWithFileSizeInThousands(model->beforeVideoFileSize));

        auto output = tov::Asset::createWithURL(model->destFilePath);
        auto tracks = output->tracksWithMediaType(tov::MediaType::Video);
        // One video track is required before front() is read, which is undefined on an empty list.
        ASSERT_EQ(tracks.size(), 1u);
        ASSERT_FALSE(tracks.front()->formatDescriptions.empty());
        EXPECT_EQ(tracks.front()->formatDescriptions.front().codecName, "h264");
        const double kbps = tracks.front()->estimatedDataRate / 1000.0;
        // Accepts 750 to 1250 kbps, since rate control on a clip of four seconds only comes near
        // its target.
        EXPECT_NEAR(kbps, 1000, 250) << "x264's rate control on this FFmpeg";
        // Matched by model as well: estimates[0] belongs to the first clip, estimates[1] to the
        // second.
        const uint64_t estimate = model == first ? estimates[0] : estimates[1];
        const double ratio = double(written) / double(estimate);
        std::printf("[ figures  ] %s: estimate %llu bytes, written %llu bytes, ratio %.3f, video %.0f kbps\n", name.c_str(),
            static_cast<unsigned long long>(estimate), static_cast<unsigned long long>(written), ratio, kbps);
        // The written file must lie within a fifth of the estimate: for an estimate of 500,000
        // bytes, between 400,000 and 600,000. Four seconds at 1000 kbps are 500,000 bytes of video
        // alone.
        EXPECT_GT(ratio, 0.8);
        EXPECT_LT(ratio, 1.2);
    }
    navigation->popToRootViewController(false);
    driver->runUntilIdle();
}
