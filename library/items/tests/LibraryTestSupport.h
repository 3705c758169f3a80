#pragma once

// Test support of the library service and its queues: files written into the test's
// device, the tips a window shows, the library's notifications as they are posted, and
// a thumbnail service whose answers the test chooses (pictures, once or twice, an
// error, or never) and which records what it was asked for.

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/screen/ZKBaseViewController.h"
#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKThumbnailerEoesQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/services/ThumbnailGenerator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace library_test {

namespace fs = std::filesystem;

inline std::string writeFile(const fs::path& path, const std::string& bytes = "0123456789abcdef")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

inline std::string inDocuments(const std::string& relative) { return ZKFileManagerPaths::pathInDocuments(relative); }

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A window whose root screen shows the hub's tips.
class TipWindow {
public:
    TipWindow()
    {
        m_driver.window().setRootViewController(m_root);
        m_driver.runUntilIdle();
    }
    // The texts of the tips on screen, oldest first.
    std::vector<std::string> tips() const
    {
        std::vector<std::string> texts;
        for (const auto& view : m_root->view()->subviews()) {
            if (auto hud = std::dynamic_pointer_cast<tov::ProgressHUD>(view))
                texts.push_back(hud->detailsLabel()->text());
        }
        return texts;
    }
    tov::UITestDriver& driver() { return m_driver; }
    const std::shared_ptr<ZKBaseViewController>& root() const { return m_root; }

private:
    tov::UITestDriver m_driver;
    std::shared_ptr<ZKBaseViewController> m_root = ZKBaseViewController::create();
};

// Records every post of one notification: its object as a string (or "none").
class NotificationRecorder {
public:
    explicit NotificationRecorder(const std::string& name)
        : m_token(tov::NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this](const tov::Notification& n) {
            objects.push_back(n.object ? *n.objectAs<std::string>() : std::string("none"));
            userInfos.push_back(n.userInfo);
        }))
    {
    }
    std::vector<std::string> objects;
    std::vector<tov::Value::Dictionary> userInfos;

private:
    tov::ObserverToken m_token;
};

// The thumbnail service as a test wants it to answer.
class ScriptedThumbnailGenerator : public tov::ThumbnailGenerator {
public:
    enum class Answer {
        OnePicture,
        TwoPictures,
        Error,
        Never,
    };
    static std::shared_ptr<ScriptedThumbnailGenerator> create(Answer answer)
    {
        return std::shared_ptr<ScriptedThumbnailGenerator>(new ScriptedThumbnailGenerator(answer));
    }

    void generateRepresentationsForRequest(std::shared_ptr<tov::ThumbnailRequest> request, UpdateHandler handler) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_requested.push_back(fs::path(request->path()).filename().string());
            m_pending.push_back({ request, handler });
        }
        if (m_answer == Answer::Never)
            return;
        auto answer = m_answer;
        auto first = firstPicture;
        auto second = secondPicture;
        tov::DispatchQueue::global()->async([request, handler, answer, first, second] {
            if (answer == Answer::Error) {
                deliver(*request, handler, nullptr, tov::ThumbnailRepresentationType::Thumbnail,
                    tov::Error::make(tov::kThumbnailErrorDomain, 0, "no picture"));
                return;
            }
            auto picture = [](std::shared_ptr<tov::Image> image) {
                auto representation = std::make_shared<tov::ThumbnailRepresentation>();
                representation->image = image;
                return representation;
            };
            deliver(*request, handler, picture(first), tov::ThumbnailRepresentationType::LowQualityThumbnail, std::nullopt);
            if (answer == Answer::TwoPictures)
                deliver(*request, handler, picture(second), tov::ThumbnailRepresentationType::Thumbnail, std::nullopt);
        });
    }

    // File names in the order they were asked for.
    std::vector<std::string> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

    const std::shared_ptr<tov::Image> firstPicture = solidImage(1);
    const std::shared_ptr<tov::Image> secondPicture = solidImage(2);

private:
    explicit ScriptedThumbnailGenerator(Answer answer)
        : ThumbnailGenerator(tov::DispatchQueue::global())
        , m_answer(answer)
    {
    }
    static std::shared_ptr<tov::Image> solidImage(int width)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * 4, 255);
        return tov::Image::fromPixels(width, 1, pixels.data(), width * 4).releaseValue();
    }

    const Answer m_answer;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requested;
    // Requests that never answer are kept, as the real service keeps its work.
    std::vector<std::pair<std::shared_ptr<tov::ThumbnailRequest>, UpdateHandler>> m_pending;
};

// Every test starts with both shared queues running and empty, and ends with them so.
class LibraryQueuesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& queue : queues())
            queue->resume();
        // Work still queued (a time-out not yet reached) ends on the clock.
        tov::test::waitForWorkers();
        tov::test::runMainAndClockUntil([&] { return drained(); }, 60, 1);
        tov::test::waitForWorkers();
        EXPECT_TRUE(drained());
        tov::ThumbnailGenerator::setSharedGenerator(nullptr);
    }

    std::shared_ptr<ScriptedThumbnailGenerator> useGenerator(ScriptedThumbnailGenerator::Answer answer)
    {
        auto generator = ScriptedThumbnailGenerator::create(answer);
        tov::ThumbnailGenerator::setSharedGenerator(generator);
        return generator;
    }

    static std::vector<std::shared_ptr<ZKFileEoesWorkQueue>> queues()
    {
        return { ZKThumbnailerEoesQueue::sharedThumbnailerQueue(), ZKFileParserEoesQueue::sharedFileParserQueue() };
    }
    static bool drained()
    {
        for (const auto& queue : queues()) {
            if (queue->operationQueue()->operationCount())
                return false;
        }
        return true;
    }
    // The file names of the operations a queue holds, in the order it holds them.
    static std::vector<std::string> queuedNames(const std::shared_ptr<ZKFileEoesWorkQueue>& queue)
    {
        tov::test::waitForWorkers();
        std::vector<std::string> names;
        for (const auto& operation : queue->operationQueue()->operations())
            names.push_back(std::static_pointer_cast<ZKFileEoesOperation>(operation)->file()->fileName);
        return names;
    }
};

}
