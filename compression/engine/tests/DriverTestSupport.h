#pragma once

// Test support of the compression drivers: a photo library of the test's own with
// clips made by the media layer's writer (MediaFixtures) imported into it, models
// ready to compress, observers that record what they hear (and on which thread), and
// helpers that drive the main loop until the drivers are done.

#include "compression/engine/ZKAssetCompressEmslManager.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace drivers_test {

struct CompressEvent {
    enum Kind {
        Start,
        Progress,
        End,
        Failed,
    };
    Kind kind;
    float progress { 0 };
    std::shared_ptr<ZKAssetEmslModel> model;
    // The model's destFilePath as the observer saw it (start and end calls).
    std::string destFilePath;
};

// Records the compress driver's calls; all of them must arrive on the main thread.
class RecordingCompressObserver : public ZKAssetModelCompressEocuUtilObserver {
public:
    // The model whose destFilePath a start call reads (the driver passes none).
    std::shared_ptr<ZKAssetEmslModel> watchedModel;
    std::vector<CompressEvent> events;
    int offMainCalls { 0 };
    std::function<void(const CompressEvent&)> onEvent;

    void assetCompressDidStartCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) override
    {
        record({ CompressEvent::Start, 0, watchedModel, watchedModel ? watchedModel->destFilePath : std::string() });
    }
    void assetCompressWithProgress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, float progress) override
    {
        record({ CompressEvent::Progress, progress, nullptr, {} });
    }
    void assetCompressDidEndCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, const std::shared_ptr<ZKAssetEmslModel>& model) override
    {
        record({ CompressEvent::End, 0, model, model->destFilePath });
    }
    void assetCompressDidEndFailed(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) override { record({ CompressEvent::Failed }); }

    int count(CompressEvent::Kind kind) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
    }
    int endings() const { return count(CompressEvent::End) + count(CompressEvent::Failed); }
    std::vector<CompressEvent::Kind> kindsWithoutProgress() const
    {
        std::vector<CompressEvent::Kind> kinds;
        for (const auto& e : events) {
            if (e.kind != CompressEvent::Progress)
                kinds.push_back(e.kind);
        }
        return kinds;
    }

private:
    void record(CompressEvent event)
    {
        if (!tov::DispatchQueue::main()->isCurrent())
            ++offMainCalls;
        events.push_back(event);
        if (onEvent)
            onEvent(events.back());
    }
};

// Runs everything the main queue holds now, and what those turns post in turn: the
// drivers post their observer calls in two hops (a snapshot turn, then one turn per
// observer), so two nested markers cover them.
inline void drainMain()
{
    bool done = false;
    tov::DispatchQueue::main()->async([&] { tov::DispatchQueue::main()->async([&] { tov::DispatchQueue::main()->async([&] { done = true; }); }); });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
}

// Moves the virtual clock in small steps (cloud downloads are timed by it) until
// predicate holds; fails the test after a bounded number of steps.
inline bool advanceUntil(const std::function<bool()>& predicate, double step = 0.25, int maxSteps = 80)
{
    for (int i = 0; i < maxSteps && !predicate(); ++i) {
        tov::RunLoop::main().advance(step);
        tov::RunLoop::main().runUntil(predicate, 0.05);
    }
    EXPECT_TRUE(predicate());
    return predicate();
}

inline std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A photo library of the test's own, with helpers to import generated media.
class DriverTest : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }

    std::shared_ptr<const tov::PhotoAsset> fetch(const std::string& identifier)
    {
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    // A small clip (media layer's writer) imported under name.
    std::shared_ptr<const tov::PhotoAsset> importClip(const std::string& name, tov::test::ClipSpec spec = {})
    {
        if (spec.width == 160 && spec.height == 90) {
            spec.width = 96;
            spec.height = 54;
        }
        std::string path = tov::test::makeClip(name, spec);
        return fetch(createAsset(path, true));
    }

    std::shared_ptr<const tov::PhotoAsset> importPhoto(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return fetch(createAsset(writeFixture(name, bytes)));
    }

    // A model ready to compress: output 64 × 36 at 200 kbit/s, H.264, mp4.
    static std::shared_ptr<ZKAssetEmslModel> videoModel(std::shared_ptr<const tov::PhotoAsset> asset)
    {
        auto model = ZKAssetEmslModel::modelWithAsset(std::move(asset));
        model->afterVideoSize = { 64, 36 };
        model->afterBitRate = 200000;
        model->afterFrameRate = 0;
        model->outputFormat = "mp4";
        return model;
    }

    // The library's own copy of the asset's file.
    std::string storedFile(const tov::PhotoAsset& asset) const { return configuration.rootPath + "/media/" + asset.record().storedFilename; }

    static std::string documents() { return ZKFileManagerPaths::pathInDocuments(); }
};

} // namespace drivers_test
