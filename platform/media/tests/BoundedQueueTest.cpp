#include "platform/media/ffmpeg/BoundedQueue.h"

#include <gtest/gtest.h>
#include <stop_token>
#include <thread>

using tov::ff::BoundedQueue;

namespace {

// A token whose stop is already requested turns push into a try: it queues the item
// when there is room and gives up at once when there is none.
std::stop_token stopped()
{
    static std::stop_source source;
    source.request_stop();
    return source.get_token();
}

// How many items of one cost a queue takes before it is full.
size_t itemsTaken(size_t capacity, size_t byteLimit, size_t cost)
{
    BoundedQueue<size_t> queue(capacity, byteLimit, [](const size_t& item) { return item; });
    size_t taken = 0;
    while (taken < 100 && queue.push(cost, stopped()))
        ++taken;
    EXPECT_TRUE(queue.full());
    EXPECT_EQ(queue.bytes(), taken * cost);
    return taken;
}

} // namespace

// A queue sized in pictures for 1080p held four 4K pictures (50 MB) and four 10-bit
// ones (100 MB): its memory followed the thread count and the picture size. Bounded by
// bytes, it holds many small pictures, few large ones, and always two, so that the
// stages on both sides still overlap.
TEST(BoundedQueue, HoldsAtMostItsByteLimitButAlwaysTwoItemsAndNeverMoreThanItsCapacity)
{
    constexpr size_t MB = size_t(1) << 20;
    struct Case {
        const char* name;
        size_t capacity;
        size_t cost;
        size_t expected;
    };
    const Case cases[] = {
        { "720p pictures: the capacity bounds", 4, 1382400, 4 },
        { "1080p pictures: five fit in 16 MB, the capacity bounds", 4, 3133440, 4 },
        { "1080p pictures, a deeper queue: the bytes bound", 8, 3133440, 5 },
        { "4K pictures: two, whatever their size", 4, 12441600, 2 },
        { "10-bit 4K pictures: two", 4, 24883200, 2 },
        { "cost-free items (sound): the capacity bounds", 24, 0, 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemsTaken(c.capacity, 16 * MB, c.cost), c.expected);
    }
}

TEST(BoundedQueue, APopMakesRoomForTheBytesItFreesAndABlockedProducerGoesOn)
{
    BoundedQueue<size_t> queue(8, 10, [](const size_t& item) { return item; });
    ASSERT_TRUE(queue.push(4, stopped()));
    ASSERT_TRUE(queue.push(4, stopped()));
    EXPECT_FALSE(queue.push(4, stopped())) << "12 bytes would pass the limit of 10";
    EXPECT_TRUE(queue.push(2, stopped())) << "10 bytes are within it";
    EXPECT_EQ(queue.bytes(), 10u);

    std::jthread producer([&] { EXPECT_TRUE(queue.push(5)); });
    EXPECT_EQ(queue.pop(), 4u);
    EXPECT_EQ(queue.pop(), 4u);
    producer.join();
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.bytes(), 7u);
    queue.close();
    EXPECT_EQ(queue.pop(), 2u);
    EXPECT_EQ(queue.pop(), 5u);
    EXPECT_EQ(queue.pop(), std::nullopt);
}
