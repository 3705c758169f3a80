/*
 * Checks two sets of small helpers: conversion between numbers and hex text, and searching,
 * filtering, mapping and removal on vectors. The edge cases are the point: malformed or oversized
 * hex text, empty arrays, and blocks that answer with nothing.
 */
#include "frame/base/ZKArrayHelpers.h"
#include "frame/base/ZKNumberHex.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

TEST(ZKNumberHex, HexTextsReadWithOrWithoutPrefixInEitherCase)
{
    // Leading spaces are skipped and reading stops at the first character that is not a hex digit,
    // so 12zz gives 0x12 and zz gives 0. 1FFFFFFFF needs 33 bits and reads as the largest 32-bit
    // value.
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        { "FF", 255 },
        { "0xff", 255 },
        { "0X0B61FF", 0x0B61FF },
        { "  1a2B", 0x1A2B },
        { "12zz", 0x12 },
        { "", 0 },
        { "0x", 0 },
        { "zz", 0 },
        { "FFFFFFFF", 0xFFFFFFFF },
        { "1FFFFFFFF", 0xFFFFFFFF },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZKNumberHex::numberWithHex(c.text), c.expected);
    }
}

TEST(ZKNumberHex, ValuesWriteAsUpperCaseDigitsWithoutLeadingZeros)
{
    EXPECT_EQ(ZKNumberHex::hexStringValue(0), "0");
    EXPECT_EQ(ZKNumberHex::hexStringValue(255), "FF");
    EXPECT_EQ(ZKNumberHex::hexStringValue(0x0B61FF), "B61FF");
    EXPECT_EQ(ZKNumberHex::hexStringValue(UINT64_MAX), "FFFFFFFFFFFFFFFF");
}

TEST(ZKArrayHelpers, FirstObjectOfAnEmptyArrayIsNothing)
{
    using namespace ZKArrayHelpers;
    // What stands for nothing depends on the element type: a null pointer for shared pointers, an
    // empty optional for plain values.
    EXPECT_EQ(firstObject(std::vector<std::shared_ptr<int>> {}), nullptr);
    EXPECT_EQ(firstObject(std::vector<int> {}), std::nullopt);
    auto one = std::make_shared<int>(1);
    EXPECT_EQ(firstObject(std::vector<std::shared_ptr<int>> { one, nullptr }), one);
    EXPECT_EQ(firstObject(std::vector<int> { 7, 8 }), 7);
    EXPECT_TRUE(isEmpty(std::vector<int> {}));
}

TEST(ZKArrayHelpers, BlocksSearchFilterAndMapLeavingOutNothingResults)
{
    using namespace ZKArrayHelpers;
    std::vector<int> numbers { 1, 2, 3, 4, 5, 6 };
    EXPECT_TRUE(containsObjectWithBlock(numbers, [](int n) { return n == 4; }));
    EXPECT_FALSE(containsObjectWithBlock(numbers, [](int n) { return n > 6; }));
    EXPECT_EQ(subarrayWithBlock(numbers, [](int n) { return n % 3 == 0; }), (std::vector<int> { 3, 6 }));

    // Nothing for every second element halves the array.
    auto halves = arrayGenWithBlock(numbers, [](int n) { return n % 2 ? std::optional<std::string>(std::to_string(n)) : std::nullopt; });
    EXPECT_EQ(halves, (std::vector<std::string> { "1", "3", "5" }));
    // A null pointer is left out just as an empty optional is. Only 5 and 6 produce a value, so
    // index 1 holds 6.
    auto pointers = arrayGenWithBlock(numbers, [](int n) { return n > 4 ? std::make_shared<int>(n) : nullptr; });
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(*pointers[1], 6);
}

TEST(ZKArrayHelpers, RemovalsLeaveEmptyArraysAloneAndTakeEqualElementsTogether)
{
    using namespace ZKArrayHelpers;
    std::vector<int> empty;
    removeFirstObject(empty);
    EXPECT_TRUE(empty.empty());

    std::vector<int> numbers { 1, 2, 3 };
    removeFirstObject(numbers);
    EXPECT_EQ(numbers, (std::vector<int> { 2, 3 }));

    // Only the first 7 matches (the block counts), yet the equal later 7 goes with it.
    std::vector<int> values { 7, 1, 7, 2 };
    // The counter moves only when n is 7, so the block accepts the first 7 and refuses the second.
    // Removal then goes by equality with the accepted element, which takes both and leaves 1 and
    // 2.
    int seen = 0;
    removeObjectsWithCondition(values, [&](int n) { return n == 7 && seen++ == 0; });
    EXPECT_EQ(values, (std::vector<int> { 1, 2 }));
}
