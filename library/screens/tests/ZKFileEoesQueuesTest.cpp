/*
 * Exercises the two background queues that fill library items, one making thumbnails for pictures
 * and one reading duration, size and thumbnail from media files. Most tests write files, stop or
 * feed a shared queue, then run the main loop until a scripted generator has been asked or an item
 * has its result. The order of the generator's requests shows the order of the work. The queues
 * are shared objects, so a test that stops one to inspect its contents resumes it before waiting
 * for results.
 */
#include "library/items/ThumbnailOperation.h"
#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKOSMediaInfoEoesParseer.h"
#include "library/items/ZKThumbnailerEoesQueue.h"
#include "library/screens/ZKJXFileEoesLibrary.h"

#include "MediaFixtures.h"
#include "library/items/tests/LibraryTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

using namespace library_test;
using Answer = ScriptedThumbnailGenerator::Answer;

namespace {

// The default is 16 bytes, enough for a .mp4 to get as far as a thumbnail request; the five bytes
// of tiny.mp4 below are refused as too small.
std::shared_ptr<ZKFileEoesModel> itemAt(const std::string& relative, const std::string& bytes = "0123456789abcdef")
{
    return ZKFileEoesModel::initWithFilePath(writeFile(inDocuments(relative), bytes));
}

// Completions are counted rather than flagged, so a second call, such as a late time-out, shows up
// as 2.
struct ParseResult {
    int completions { 0 };
    std::optional<tov::Error> error;
};

// Success becomes the word "none", which lets a table of cases hold expected failures and
// successes in one string column.
std::string reasonOf(const ParseResult& result)
{
    return result.error ? result.error->userInfo.at(ZKOSMediaInfoEoesParseer::kErrorReasonKey) : std::string("none");
}

using LibraryQueues = LibraryQueuesTest;

}

TEST_F(LibraryQueues, AListedPathIsQueuedOnceAndTheWorkFillsTheNewestItem)
{
    auto generator = useGenerator(Answer::OnePicture);
    writeFile(inDocuments("a.png"));
    writeFile(inDocuments("b.png"));
    auto thumbnails = ZKThumbnailerEoesQueue::sharedThumbnailerQueue();
    auto parser = ZKFileParserEoesQueue::sharedFileParserQueue();
    // With the queue stopped, both listings are queued before any work starts, so the names can be
    // compared while nothing is being removed.
    thumbnails->stop();
    auto library = ZKJXFileEoesLibrary::shareInstance();
    auto first = library->fetchListOfAllCompressVideoFileModelsInDir(std::nullopt);
    auto second = library->fetchListOfAllCompressVideoFileModelsInDir(std::nullopt);
    EXPECT_EQ(queuedNames(thumbnails), (std::vector<std::string> { "a.png", "b.png" }));

    // The wrong kind of item is turned away by each queue.
    auto video = itemAt("clip.mp4");
    // The parser is stopped too: an item it wrongly accepted would stay in its queue and be seen
    // by the check.
    parser->stop();
    thumbnails->addFile(video);
    parser->addFile(first[0]);
    EXPECT_EQ(queuedNames(thumbnails).size(), 2u);
    EXPECT_TRUE(queuedNames(parser).empty());
    parser->resume();

    thumbnails->resume();
    // Each listing makes its own objects for the same two paths. The single operation per path
    // delivers to the object listed last, so the first listing's object stays without a thumbnail.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return second[0]->computedThumbnail() && second[1]->computedThumbnail(); }));
    EXPECT_EQ(second[1]->computedThumbnail(), generator->firstPicture);
    EXPECT_FALSE(first[0]->computedThumbnail());
    EXPECT_EQ(generator->requested(), (std::vector<std::string> { "a.png", "b.png" }));

    // Done work is not done again; a new object of the same path gets work of its own.
    tov::test::runMainUntil([&] { return thumbnails->operationQueue()->operationCount() == 0; });
    // The queue has been drained, so neither add meets a pending operation for its path. The first
    // item already has its thumbnail and causes no request; the fresh b.png object has none and
    // causes the third.
    thumbnails->addFile(second[0]);
    thumbnails->addFile(ZKFileEoesModel::initWithFilePath(inDocuments("b.png")));
    tov::test::waitForWorkers();
    ASSERT_TRUE(tov::test::runMainUntil([&] { return generator->requested().size() == 3; }));
    EXPECT_EQ(generator->requested().back(), "b.png");
}

TEST_F(LibraryQueues, VisibilityMovesAnItemAheadOfOrBehindTheOthers)
{
    auto generator = useGenerator(Answer::OnePicture);
    for (const char* name : { "a.png", "b.png", "c.png", "d.png" })
        writeFile(inDocuments(name));
    auto thumbnails = ZKThumbnailerEoesQueue::sharedThumbnailerQueue();
    thumbnails->stop();
    auto items = ZKJXFileEoesLibrary::shareInstance()->fetchListOfAllCompressVideoFileModelsInDir(std::nullopt);
    ASSERT_EQ(items.size(), 4u);
    // The queue starts as a, b, c, d. Showing d moves it to the front and hiding a moves it to the
    // back, which gives d, b, c, a.
    items[3]->willDisplay();
    items[0]->didHide();
    // The moves must have taken effect before the queue resumes, or work could start in the old
    // order.
    tov::test::waitForWorkers();
    thumbnails->resume();
    ASSERT_TRUE(tov::test::runMainUntil([&] { return generator->requested().size() == 4; }));
    EXPECT_EQ(generator->requested(), (std::vector<std::string> { "d.png", "b.png", "c.png", "a.png" }));
}

TEST_F(LibraryQueues, ThePictureThatArrivesLastStays)
{
    struct Case {
        Answer answer;
        bool expectFirst;
        bool expectSecond;
    };
    // One picture stays as it is, a second one replaces the first, and an error leaves the item
    // with neither.
    const Case cases[] = { { Answer::OnePicture, true, false }, { Answer::TwoPictures, false, true }, { Answer::Error, false, false } };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index);
        auto generator = useGenerator(c.answer);
        auto item = itemAt("pic" + std::to_string(index++) + ".png");
        ZKThumbnailerEoesQueue::sharedThumbnailerQueue()->addFile(item);
        // An empty queue alone could also mean that the work has not begun, so a recorded request
        // is required as well.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return drained() && !generator->requested().empty(); }));
        // A picture may still be on its way from a worker to the main loop; both are run out
        // before the item is judged.
        tov::test::waitForWorkers();
        tov::RunLoop::main().runUntilIdle();
        EXPECT_EQ(item->computedThumbnail() == generator->firstPicture, c.expectFirst);
        EXPECT_EQ(item->computedThumbnail() == generator->secondPicture, c.expectSecond);
    }
}

TEST_F(LibraryQueues, TheParserEndsEarlyForWhatItCannotOrNeedNotRead)
{
    auto generator = useGenerator(Answer::OnePicture);
    struct Case {
        const char* name;
        std::string bytes;
        const char* expectedReason;
    };
    // The first two end with an error. The audio file ends without one, yet like them it never
    // asks for a thumbnail.
    const Case cases[] = {
        { "tiny.mp4", "12345", ZKOSMediaInfoEoesParseer::kFileSizeTooSmallReason },
        { "notes.txt", "plenty of text", ZKOSMediaInfoEoesParseer::kNotMediaReason },
        { "song.mp3", "not really a song", "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parser = ZKOSMediaInfoEoesParseer::create();
        ParseResult result;
        parser->parseMediaInfoAndThumbnailForIgnoreIfCachedWithComplete(itemAt(c.name, c.bytes), true, [&](const auto&, std::optional<tov::Error> error) {
            ++result.completions;
            result.error = error;
        });
        // Nothing has run the main loop since the call, so a count of 1 means the callback came
        // before the method returned.
        EXPECT_EQ(result.completions, 1) << "completes at once";
        EXPECT_EQ(reasonOf(result), c.expectedReason);
        if (result.error) {
            EXPECT_EQ(result.error->domain, "com.pellicorn.tovanique.mediainfo");
            EXPECT_EQ(result.error->code, 200);
        }
        // Going past the time-out would raise the count to 2 if a timer had been left running.
        tov::RunLoop::main().advance(ZKOSMediaInfoEoesParseer::kTimeOutSeconds + 1);
        EXPECT_EQ(result.completions, 1) << "no time-out follows";
    }
    EXPECT_TRUE(generator->requested().empty());
}

TEST_F(LibraryQueues, AThumbnailThatNeverComesTimesOutAndTheNextItemStarts)
{
    auto generator = useGenerator(Answer::Never);
    auto first = itemAt("first.mp4");
    auto second = itemAt("second.mp4");
    auto queue = ZKFileParserEoesQueue::sharedFileParserQueue();
    queue->addFile(first);
    queue->addFile(second);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return generator->requested().size() == 1; }));
    // An unreadable video still has its duration: half a second.
    EXPECT_EQ(first->mediaDuration(), 500);
    // The clock stops 0.1 s short of the time-out, where the second item must still be waiting,
    // and the next step of 0.2 s ends 0.1 s beyond it. The parser works on one item at a time, so
    // only the time-out lets second.mp4 start.
    tov::RunLoop::main().advance(ZKOSMediaInfoEoesParseer::kTimeOutSeconds - 0.1);
    tov::test::waitForWorkers();
    EXPECT_EQ(generator->requested().size(), 1u);
    tov::RunLoop::main().advance(0.2);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return generator->requested().size() == 2; }));
    EXPECT_EQ(generator->requested()[1], "second.mp4");
}

TEST(ZKOSMediaInfoEoesParseer, DurationsAreWholeSecondsAndAHalf)
{
    struct Case {
        int64_t value;
        int32_t timescale;
        int64_t expected;
    };
    // The time is cut down to whole seconds and 500 ms are added: 10900/1000 is 10.9 s, cut to 10,
    // giving 10500. Exactly one second gives 1500, while 599/600 is cut to 0 and gives 500, the
    // same as zero or an invalid time.
    const Case cases[] = {
        { 35994, 600, 59500 }, // 59.99 s
        { 10900, 1000, 10500 },
        { 600, 600, 1500 },
        { 599, 600, 500 },
        { 0, 600, 500 },
        { 5, 0, 500 }, // no timescale: invalid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.timescale));
        EXPECT_EQ(ZKOSMediaInfoEoesParseer::durationMillisecondsForTime(tov::MediaTime::make(c.value, c.timescale)), c.expected);
    }
    EXPECT_EQ(ZKOSMediaInfoEoesParseer::durationMillisecondsForTime(tov::MediaTime::invalid()), 500);
}

TEST_F(LibraryQueues, ARealClipGetsItsDurationSizeAndThumbnailAndANewItemIsParsedAgain)
{
    tov::test::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 2.0;
    auto clip = tov::test::makeClip("clip.mp4", spec);
    auto path = inDocuments("clip.mp4");
    fs::copy_file(clip, path);
    auto queue = ZKFileParserEoesQueue::sharedFileParserQueue();

    auto item = ZKFileEoesModel::initWithFilePath(path);
    queue->addFile(item);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return item->computedThumbnail() != nullptr; }));
    // Two whole seconds plus the fixed half second.
    EXPECT_EQ(item->mediaDuration(), 2500);
    EXPECT_EQ(item->videoSize(), (tov::Size { 64, 48 }));

    // A later listing's object knows the stored duration but not the rest.
    auto again = ZKFileEoesModel::initWithFilePath(path);
    // This object has not been through the queue, so its duration comes from what the first parse
    // stored for the path.
    EXPECT_EQ(again->mediaDuration(), 2500);
    tov::test::runMainUntil([&] { return drained(); });
    // The earlier operation for this path has ended by now. A known duration does not keep the new
    // object from being parsed, which is how it gets its size and thumbnail.
    queue->addFile(again);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return again->computedThumbnail() != nullptr; }));
    EXPECT_EQ(again->videoSize(), (tov::Size { 64, 48 }));
}

TEST(ThumbnailOperation, ScalingDrawsIntoPointsTimesTheScreenScaleAtScaleOne)
{
    auto picture = ScriptedThumbnailGenerator::create(Answer::OnePicture)->secondPicture;
    auto scaled = ThumbnailOperation::scaleToSizeSize(picture, ThumbnailOperation::kThumbnailSize);
    ASSERT_TRUE(scaled);
    const double scale = tov::Screen::main().scale();
    // On a screen of scale 2, 106 × 80 points become 212 × 160 pixels. The result reports scale 1,
    // so its size in points equals its pixels.
    EXPECT_EQ(scaled->pixelWidth(), static_cast<int>(106 * scale));
    EXPECT_EQ(scaled->pixelHeight(), static_cast<int>(80 * scale));
    EXPECT_EQ(scaled->scale(), 1.0);
    // A missing picture gives a null result instead of an empty image.
    EXPECT_FALSE(ThumbnailOperation::scaleToSizeSize(nullptr, ThumbnailOperation::kThumbnailSize));
}
