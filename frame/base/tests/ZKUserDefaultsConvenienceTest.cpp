/*
 * Checks typed reads and writes on the user defaults store and the matching accessors for plain
 * dictionaries. Reads take a fallback for keys without a value, and a stored zero or false must
 * not be mistaken for a missing one. Where persistence matters, a test calls resetStandard and
 * fetches the store again, so that what it reads next comes from saved data.
 */
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/base/ZKDictionaryAccessors.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace ZKUserDefaultsConvenience;

TEST(ZKUserDefaultsConvenience, UnwrittenKeysGiveTheCallersDefaultAndWrittenZerosStay)
{
    auto defaults = UserDefaults::standard();
    EXPECT_EQ(integerForKeyOr(*defaults, "Key_Default_Export_Format", 0), 0);
    EXPECT_TRUE(boolForKeyOr(*defaults, "Key_Auto_Save_Compress_Result_To_MyCreation", true));
    EXPECT_FLOAT_EQ(floatForKeyOr(*defaults, "Key_Quality", 0.5f), 0.5f);
    EXPECT_EQ(stringForKeyOr(*defaults, "Key_Name", "none"), "none");

    saveIntegerForKey(*defaults, 2, "Key_Default_Export_Format");
    EXPECT_EQ(integerForKeyOr(*defaults, "Key_Default_Export_Format", 0), 2);
    saveIntegerForKey(*defaults, 0, "Key_Default_Export_Format");
    // The fallback is 1 here, so a result of 0 can come only from the stored zero.
    EXPECT_EQ(integerForKeyOr(*defaults, "Key_Default_Export_Format", 1), 0);
    saveBoolForKey(*defaults, false, "Key_Auto_Save_Compress_Result_To_MyCreation");
    saveFloatForKey(*defaults, 0.25f, "Key_Quality");

    // The saves were written at once: a reopened store reads them.
    UserDefaults::resetStandard();
    // The pointer must be fetched again after the reset, so that the reads below go to the
    // reopened store and not to the earlier object.
    defaults = UserDefaults::standard();
    EXPECT_EQ(integerForKeyOr(*defaults, "Key_Default_Export_Format", 1), 0);
    EXPECT_FALSE(boolForKeyOr(*defaults, "Key_Auto_Save_Compress_Result_To_MyCreation", true));
    EXPECT_FLOAT_EQ(floatForKeyOr(*defaults, "Key_Quality", 0.5f), 0.25f);

    // Registered defaults count as values, as every searched domain does.
    defaults->registerDefaults({ { "Key_Registered", Value(7) } });
    EXPECT_TRUE(hasValueForKey(*defaults, "Key_Registered"));
    EXPECT_EQ(integerForKeyOr(*defaults, "Key_Registered", 1), 7);
}

TEST(ZKUserDefaultsConvenience, AChoiceStoredOutsideItsOptionsReadsAsTheDefault)
{
    auto defaults = UserDefaults::standard();
    // The range is applied to the converted value: 2.5 truncates to 2 and the text "2" reads as 2,
    // so both are accepted. The text "seven" gives the default 1, not 0, although 0 is a valid
    // option; a null value counts as unwritten.
    struct Case {
        Value stored;
        int64_t expected;
    };
    // Options 0 to 2, default 1.
    const Case cases[] = { { Value(), 1 }, { Value(0), 0 }, { Value(2), 2 }, { Value(7), 1 }, { Value(-1), 1 }, { Value(99), 1 },
        { Value(int64_t(INT64_MAX)), 1 }, { Value(2.5), 2 }, { Value("2"), 2 }, { Value("seven"), 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toJSON());
        defaults->setObject("Key_Choice", c.stored);
        EXPECT_EQ(integerInRangeForKeyOr(*defaults, "Key_Choice", 0, 2, 1), c.expected);
    }
}

TEST(ZKUserDefaultsConvenience, CountersStopAtTheEndsOfTheirRange)
{
    auto defaults = UserDefaults::standard();
    struct Case {
        int64_t stored;
        int64_t delta;
        int64_t expected;
    };
    // INT64_MAX + 1 would overflow, which is undefined for signed integers in C++, so the sum has
    // to be limited before it is formed. The last row shows that a counter at its end can still
    // move back.
    const Case cases[] = { { 0, 1, 1 }, { 5, -1, 4 }, { INT64_MAX, 1, INT64_MAX }, { INT64_MAX - 1, 1, INT64_MAX }, { INT64_MIN, -1, INT64_MIN },
        { INT64_MAX, -1, INT64_MAX - 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.delta));
        defaults->setInteger("Key_Counter", c.stored);
        addToIntegerForKey(*defaults, c.delta, "Key_Counter");
        EXPECT_EQ(defaults->integerForKey("Key_Counter"), c.expected);
    }
    defaults->removeObjectForKey("Key_Counter");
    addToIntegerForKey(*defaults, 1, "Key_Counter");
    EXPECT_EQ(defaults->integerForKey("Key_Counter"), 1) << "an unwritten counter starts at 0";
}

TEST(ZKUserDefaultsConvenience, BulkWritesStoreEveryPairAndResetsRemoveThem)
{
    auto defaults = UserDefaults::standard();
    // The pair list names the value before its key, and the call after it matches values and keys
    // by position, so 2 goes to d and 3 to e. The dictionary form puts the key first.
    addObjectsAndKeys(*defaults, { { Value(1), "a" }, { Value("x"), "b" }, { Value(true), "c" } });
    setObjectsForKeys(*defaults, { Value(2), Value(3) }, { "d", "e" });
    addObjectsAndKeysFromDictionary(*defaults, { { "f", Value(Value::Array { Value(1) }) } });
    for (auto key : { "a", "b", "c", "d", "e", "f" })
        EXPECT_TRUE(hasValueForKey(*defaults, key)) << key;
    EXPECT_EQ(stringForKeyOr(*defaults, "b", ""), "x");
    EXPECT_EQ(arrayForKeyOr(*defaults, "f", {}).size(), 1u);
    EXPECT_TRUE(dictionaryForKeyOr(*defaults, "f", {}).empty()); // not a dictionary: the default

    resetValuesForKeys(*defaults, { "a", "b" });
    EXPECT_FALSE(hasValueForKey(*defaults, "a"));
    EXPECT_TRUE(hasValueForKey(*defaults, "c"));

    // The function picks the key itself, so its return value is the caller's way back to the
    // stored number.
    std::string key = storeInteger(*defaults, 42);
    EXPECT_EQ(integerForKeyOr(*defaults, key, 0), 42);
    resetAllValues(*defaults);
    // Reopening the store shows that the removal reached the saved data and not just the copy in
    // memory.
    UserDefaults::resetStandard();
    EXPECT_TRUE(UserDefaults::standard()->dictionaryRepresentation().empty());
}

TEST(ZKUserDefaultsConvenience, RandomKeysArePrintableWithoutSpacesAndOfBoundedLength)
{
    // The start values lie outside the possible lengths, so the first key replaces both.
    size_t shortest = 100, longest = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string key = randomKey();
        shortest = std::min(shortest, key.size());
        longest = std::max(longest, key.size());
        // The range from ! to } shuts out control characters, the space and the tilde.
        for (char c : key)
            ASSERT_TRUE(c >= '!' && c <= '}') << key;
    }
    // Both ends must actually occur. Lengths 10 to 31 are 22 cases; if they are drawn evenly, the
    // chance that 2000 keys miss a given one is (21/22)^2000, about e^-93, so a chance failure is
    // negligible.
    EXPECT_EQ(shortest, 10u);
    EXPECT_EQ(longest, 31u);
}

TEST(ZKDictionaryAccessors, AbsentKeysGiveZeroOrTheDefaultAndValuesConvert)
{
    using namespace ZKDictionaryAccessors;
    // The stored types differ on purpose from the types read: the text "12" reads as the integer
    // 12 and the number 1 as true. 5,000,000,000 does not fit 32 bits and is held at INT32_MAX.
    Value::Dictionary dictionary { { "count", Value("12") }, { "big", Value(5'000'000'000LL) }, { "on", Value(1) } };
    setFloatForKey(dictionary, 0.5f, "ratio");
    setBoolForKey(dictionary, true, "flag");
    setIntForKey(dictionary, -3, "offset");

    EXPECT_EQ(intForKey(dictionary, "count"), 12);
    EXPECT_EQ(intForKey(dictionary, "big"), INT32_MAX);
    EXPECT_EQ(intForKey(dictionary, "offset"), -3);
    EXPECT_EQ(intForKey(dictionary, "missing"), 0);
    EXPECT_EQ(intForKeyDefaults(dictionary, "missing", 9), 9);
    EXPECT_FLOAT_EQ(floatForKey(dictionary, "ratio"), 0.5f);
    EXPECT_FLOAT_EQ(floatForKeyDefaults(dictionary, "missing", 2.5f), 2.5f);
    EXPECT_TRUE(boolForKey(dictionary, "on"));
    EXPECT_TRUE(boolForKey(dictionary, "flag"));
    EXPECT_FALSE(boolForKey(dictionary, "missing"));
    EXPECT_TRUE(boolForKeyDefaults(dictionary, "missing", true));
    EXPECT_EQ(objectForKeyDefaults(dictionary, "missing", Value("d")), Value("d"));
}
