/*
 * Checks a variant value type in two respects: its passage to JSON text and back, including what
 * the parser must refuse, and its forgiving conversions to plain types, which take a fallback for
 * values that do not convert.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

TEST(Value, JSONRoundTripKeepsTypesAndNesting)
{
    // The count is -(2^53 + 1), which a double cannot represent, so it survives only if integers
    // are kept apart from doubles on the way through.
    Value value = Value::Dictionary {
        { "flag", true },
        { "count", int64_t { -9007199254740993 } },
        { "ratio", 1.0 },
        { "third", 1.0 / 3.0 },
        { "name", "caf\xC3\xA9 \xE4\xB8\xAD" },
        { "none", nullptr },
        { "list", Value::Array { 1, "two", Value::Array {}, Value::Dictionary { { "k", 2.5 } } } },
    };
    auto parsed = Value::fromJSON(value.toJSON());
    ASSERT_FALSE(parsed.isError());
    EXPECT_EQ(*parsed, value);
    EXPECT_TRUE((*parsed)["ratio"].isDouble()); // 1.0 stays a double, 1 an integer
    EXPECT_TRUE((*parsed)["list"].asArray()[0].isInteger());
    EXPECT_EQ(Value::fromJSON(value.toJSON(true)).value(), value);
}

TEST(Value, MalformedJSONIsAnErrorAndNonFiniteNumbersBecomeNull)
{
    // Covers empty input, unfinished containers, a missing value, a broken literal and text after
    // a complete document.
    for (const char* text : { "", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}x" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Value::fromJSON(text).isError());
    }
    // JSON has no notation for NaN, so null stands in and the output stays parseable.
    EXPECT_EQ(Value(std::nan("")).toJSON(), "null");
}

TEST(Value, JSONNestedBeyondTheLimitIsRefusedWithoutExhaustingTheStack)
{
    // Repeats the opener, adds the inner text and repeats the closer: depth 2 with brackets gives
    // "[[]]". An empty closer leaves the containers unclosed.
    auto nested = [](size_t depth, const char* open, const char* close, const std::string& inner = "") {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const size_t limit = Value::kMaxJSONNestingDepth;
    struct Case {
        std::string name;
        std::string text;
        bool readable;
    };
    // The inner container counts as a level too: limit - 1 objects around "[]" reach the limit
    // exactly, while limit objects around "{}" exceed it by one.
    const Case cases[] = {
        { "arrays at the limit", nested(limit, "[", "]"), true },
        { "objects at the limit", nested(limit - 1, "{\"a\":", "}", "[]"), true },
        { "one array too many", nested(limit + 1, "[", "]"), false },
        { "objects one too many", nested(limit, "{\"a\":", "}", "{}"), false },
        // The hostile file: it used to overflow the stack while being converted.
        { "30,000 arrays", nested(30000, "[", "]"), false },
        { "30,000 unclosed arrays", nested(30000, "[", ""), false },
        // Brackets inside strings are text, however many there are.
        { "brackets in a string", "{\"a\": \"" + std::string(30000, '[') + "\\\"]\"}", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = Value::fromJSON(c.text);
        EXPECT_EQ(!parsed.isError(), c.readable);
        if (parsed.isError()) {
            EXPECT_EQ(parsed.error().code, 3840);
        }
    }
}

TEST(Value, LenientConversionsReadNumbersBoolsAndNumericStrings)
{
    struct Case {
        Value value;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::string asString;
    };
    // Fractions are cut towards zero, so -2.75 gives -2, and 1e300 is clamped to INT64_MAX instead
    // of overflowing.
    const Case cases[] = {
        { true, true, 1, 1, "1" },
        { int64_t { 42 }, true, 42, 42, "42" },
        { 2.75, true, 2, 2.75, "2.75" },
        { -2.75, true, -2, -2.75, "-2.75" },
        { 1e300, true, INT64_MAX, 1e300, "1e+300" },
        { "YES", true, -1, -1, "YES" },
        { "false", false, -1, -1, "false" },
        { "17", true, 17, 17, "17" },
        { "3.5", true, 3, 3.5, "3.5" },
        { "abc", true, -1, -1, "abc" },
        { nullptr, true, -1, -1, "fallback" },
        { Value::Array { 1 }, true, -1, -1, "fallback" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toJSON());
        // The fallbacks are true, -1, -1 and "fallback", so those results in the "abc", null and
        // array rows mean that nothing was converted.
        EXPECT_EQ(c.value.toBool(true), c.asBool);
        EXPECT_EQ(c.value.toInteger(-1), c.asInteger);
        EXPECT_EQ(c.value.toDouble(-1), c.asDouble);
        EXPECT_EQ(c.value.toString("fallback"), c.asString);
    }
}
