// Reading drive scripts: every kind of step with its arguments and defaults, quoted
// texts with their escapes, comments, and each kind of bad line refused with its
// line number.

#include "app/DriveScript.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// The parsed step's kind and the fields that kind uses, in one comparable line.
std::string describe(const DriveStep& step)
{
    using Kind = DriveStep::Kind;
    // The expected texts rely on the stream's default number format, which drops trailing zeros:
    // 195.0 prints as 195 and 0.30 as 0.3.
    std::ostringstream out;
    auto point = [&](tov::Point p) { out << p.x << "," << p.y; };
    // There is no default case. A kind without one here gives an empty string, which matches none
    // of the expected texts, so the test fails instead of passing unnoticed.
    switch (step.kind) {
    case Kind::TapText:
        out << "tap text [" << step.text << "]";
        break;
    case Kind::TapPoint:
        out << "tap point ";
        point(step.point);
        break;
    case Kind::TapBar:
        // The side is a single flag, and the index counts from 1, which is also its value when the
        // line gives none.
        out << "tap bar " << (step.right ? "right " : "left ") << step.index;
        break;
    case Kind::TapCell:
        out << "tap cell " << step.index;
        break;
    case Kind::LongPress:
        out << "long press [" << step.text << "]";
        break;
    case Kind::TapNear:
        // The number is printed after the text, which keeps this step distinct from a plain tap on
        // a text.
        out << "tap near [" << step.text << "] " << step.index;
        break;
    case Kind::LongPressNear:
        out << "long press near [" << step.text << "] " << step.index;
        break;
    case Kind::ClearText:
        out << "clear text";
        break;
    case Kind::Audit:
        out << "audit";
        break;
    case Kind::Drag:
        // A drag has two forms, told apart by whether it names a text. Without one, both points
        // are places on the screen; with one, the second field is an offset to move by.
        if (step.text.empty()) {
            out << "drag ";
            point(step.point);
            out << " to ";
            point(step.to);
        } else {
            // Each axis has its own percent flag, so the two can be mixed: 10,-50% keeps 10 as
            // points and -50 as a share.
            out << "drag [" << step.text << "] by " << step.to.x << (step.toXPercent ? "%" : "") << "," << step.to.y
                << (step.toYPercent ? "%" : "");
        }
        // The duration belongs to both forms, so it is added after the branch.
        out << " in " << step.seconds;
        break;
    case Kind::Pinch:
        out << "pinch at ";
        point(step.point);
        out << " from " << step.fromDistance << " to " << step.toDistance;
        break;
    case Kind::Type:
        out << "type [" << step.text << "]";
        break;
    case Kind::Wait:
        out << "wait [" << step.text << "] " << step.seconds;
        break;
    case Kind::WaitGone:
        out << "wait gone [" << step.text << "] " << step.seconds;
        break;
    case Kind::WaitEnabled:
        out << "wait enabled [" << step.text << "] " << step.seconds;
        break;
    case Kind::Advance:
        out << "advance " << step.seconds;
        break;
    case Kind::Expect:
        out << "expect [" << step.text << "]";
        break;
    case Kind::Screenshot:
        out << "screenshot [" << step.text << "]";
        break;
    case Kind::Dump:
        out << "dump [" << step.text << "]";
        break;
    }
    return out.str();
}

}

TEST(DriveScript, EachStepReadsItsArgumentsAndDefaults)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    // Raw strings show a line just as it stands in a script, with its quotes and backslashes.
    // Pairs of cases with and without the last argument pin the defaults: 0.3 s for a drag, 10 s
    // for a wait, item 1 for the bar. A # starts a comment outside quotes but is plain text inside
    // them.
    const Case cases[] = {
        { R"(tap "Compress Video")", "tap text [Compress Video]" },
        { R"(  tap   "Done"  )", "tap text [Done]" },
        { R"(tap "say \"hi\" \\ bye")", R"(tap text [say "hi" \ bye])" },
        { R"(tap "# not a comment")", "tap text [# not a comment]" },
        { "tap 195,422.5", "tap point 195,422.5" },
        { "tap -3,0", "tap point -3,0" },
        { "tap-bar left", "tap bar left 1" },
        { "tap-bar right 2", "tap bar right 2" },
        { "tap-cell 7", "tap cell 7" },
        { R"(long-press "Video 1")", "long press [Video 1]" },
        { "drag 10,20 10,300", "drag 10,20 to 10,300 in 0.3" },
        { "drag 10,20 10,300 1.5", "drag 10,20 to 10,300 in 1.5" },
        { R"(drag "Strip" -90,0)", "drag [Strip] by -90,0 in 0.3" },
        { R"(drag "Strip" -33.5%,0 0.5)", "drag [Strip] by -33.5%,0 in 0.5" },
        { R"(drag "List" 10,-50%)", "drag [List] by 10,-50% in 0.3" },
        { "pinch 195,400 100 200", "pinch at 195,400 from 100 to 200" },
        { R"(type "hello world")", "type [hello world]" },
        { R"(wait "Camera Roll")", "wait [Camera Roll] 10" },
        { R"(wait "Camera Roll" 2.5)", "wait [Camera Roll] 2.5" },
        { R"(wait "Now" 0)", "wait [Now] 0" },
        { R"(wait-gone "Loading" 30)", "wait gone [Loading] 30" },
        { R"(wait-enabled "Next")", "wait enabled [Next] 10" },
        { "advance 0.35", "advance 0.35" },
        { R"(expect "All Photos")", "expect [All Photos]" },
        { "screenshot out/picker.png", "screenshot [out/picker.png]" },
        { R"(screenshot "with space.png")", "screenshot [with space.png]" },
        { "dump tree.txt", "dump [tree.txt]" },
        { R"(tap "Done" # a trailing comment)", "tap text [Done]" },
        { "tap\t\"Caf\u00e9 \u5f71\u7247\"", "tap text [Caf\u00e9 \u5f71\u7247]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const DriveScript script = DriveScript::parse(c.line);
        // The message is evaluated only when the assertion fails, so front() is not called on the
        // empty problem list of a good line.
        ASSERT_TRUE(script.isValid()) << script.problems().front().message;
        // Has to hold before the step is read below, since front() on an empty list is undefined.
        ASSERT_EQ(script.steps().size(), 1u);
        EXPECT_EQ(describe(script.steps().front()), c.expected);
        EXPECT_EQ(script.steps().front().line, 1);
    }
}

TEST(DriveScript, EachKindOfBadLineIsRefusedWithItsReason)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    // The reasons show how a line is taken apart. A point is split at its first comma, so 1,2,3
    // leaves "2,3" as its second number. One percent sign is removed from an offset, so 5%% leaves
    // "5%" and a lone % leaves "". An escaped quote does not close a text. A percentage is refused
    // where a drag goes between two points, and the smallest values differ: a wait may be 0, while
    // a drag's time must be above 0 and an index starts at 1.
    const Case cases[] = {
        { R"(click "Done")", R"(unknown step "click")" },
        { R"("tap" "Done")", R"(unknown step "tap")" },
        { "Tap 1,2", R"(unknown step "Tap")" },
        { R"(tap "Done)", "missing closing quote" },
        { R"(tap "Done\")", "missing closing quote" },
        { R"(tap Done")", "missing opening quote" },
        { "tap Compress Video", "tap needs \"TEXT\" in double quotes or X,Y, not Compress" },
        { R"(tap "a\nb")", R"(unknown escape "\n")" },
        { R"(tap "Done"x)", "text right after the closing quote" },
        { R"(tap "")", "non-empty" },
        { "tap", "tap needs" },
        { "tap 1,x", R"(bad number "x")" },
        { "tap 1,2,3", R"(bad number "2,3")" },
        { "tap ,2", R"(bad number "")" },
        { R"(tap "A" "B")", "needs N without quotes" },
        { R"(tap "A" 2 3)", "too many arguments" },
        { "tap-bar middle", "left or right, not middle" },
        { "tap-bar left 0", R"(bad number "0")" },
        { "tap-bar right 1.5", R"(bad number "1.5")" },
        { "tap-cell", "tap-cell needs N" },
        { "tap-cell -1", R"(bad number "-1")" },
        { "tap-cell 2 3", "too many arguments" },
        { "long-press 10,10", "in double quotes" },
        { "drag 1,2", "drag needs X2,Y2" },
        { "drag 1,2 3,4 0", "above 0" },
        { "drag 1,2 3,4 fast", R"(bad number "fast")" },
        { "drag 1,2 3%,4", R"(bad number "3%")" },
        { R"(drag "Strip" -90)", R"(bad offset "-90")" },
        { R"(drag "Strip" 5%%,0)", R"(bad number "5%")" },
        { R"(drag "Strip" %,0)", R"(bad number "")" },
        { R"(drag "Strip" 0,1%0)", R"(bad number "1%0")" },
        { "pinch 1,2 100", "pinch needs TO" },
        { "pinch 1,2 -1 100", "above 0" },
        { "type hello", "in double quotes, not hello" },
        { R"(wait "X" soon)", R"(bad number "soon")" },
        { R"(wait "X" -1)", "0 or more" },
        { R"(wait "X" nan)", R"(bad number "nan")" },
        { R"(wait "X" inf)", R"(bad number "inf")" },
        { R"(wait "X" 1e999)", R"(bad number "1e999")" },
        { "wait-gone", "wait-gone needs" },
        { "advance", "advance needs SECONDS" },
        { "advance 2s", R"(bad number "2s")" },
        { R"(advance "2")", "without quotes" },
        { "expect Done", "in double quotes" },
        { "screenshot", "screenshot needs PATH" },
        { R"(screenshot "")", "non-empty PATH" },
        { "dump a.txt b.txt", "too many arguments" },
        { "tap \"clear\x1b[2J\"", "a control character in the line" },
        { "screenshot a\x7f.png", "a control character in the line" },
        { "tap \"caf\xe9\"", "the line is not UTF-8 text" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const DriveScript script = DriveScript::parse(c.line);
        // A bad line yields exactly one problem, even where more could be said about it. The
        // assertion also guards the front() calls below.
        ASSERT_EQ(script.problems().size(), 1u);
        EXPECT_EQ(script.problems().front().line, 1);
        // Only a part of the message is compared, so its wording around the reason can change
        // without breaking the case.
        EXPECT_NE(script.problems().front().message.find(c.reason), std::string::npos) << script.problems().front().message;
    }
}

TEST(DriveScript, LinesAreNumberedThroughCommentsAndBlanksAndEveryBadLineIsNamed)
{
    // Mixes what could upset the count: a comment, a blank line, an indented comment, a Windows
    // line ending on the third line and a last line without a newline.
    const DriveScript script = DriveScript::parse(
        "# open the picker\n"
        "\n"
        "tap \"Compress Video\"\r\n"
        "bogus step\n"
        "   # indented comment\n"
        "wait \"Cancel\" 3\n"
        "advance soon\n"
        "screenshot shot.png");
    // Reading goes on after the first bad line, so one pass names both of them, in the order they
    // stand in the script.
    ASSERT_EQ(script.problems().size(), 2u);
    EXPECT_EQ(script.problems()[0].line, 4);
    EXPECT_EQ(script.problems()[0].message, "unknown step \"bogus\"");
    EXPECT_EQ(script.problems()[1].line, 7);
    // A single bad line makes the whole script invalid, although the good steps are still there to
    // read below.
    EXPECT_FALSE(script.isValid());

    // The bad lines leave no step behind, so the three good ones are neighbours here while keeping
    // their own line numbers 3, 6 and 8.
    ASSERT_EQ(script.steps().size(), 3u);
    EXPECT_EQ(script.steps()[0].line, 3);
    // The stored source ends at the closing quote, without the carriage return that line has in
    // the script.
    EXPECT_EQ(script.steps()[0].source, "tap \"Compress Video\"");
    EXPECT_EQ(script.steps()[1].line, 6);
    EXPECT_EQ(script.steps()[2].line, 8);
    EXPECT_EQ(script.steps()[2].text, "shot.png");
}

TEST(DriveScript, AnEmptyOrCommentOnlyScriptIsValidAndHasNoSteps)
{
    // The texts are nothing at all, newlines alone, and comments around a line of spaces and a
    // tab, with the last comment not ended by a newline. None of them is an error.
    for (const char* text : { "", "\n\n", "# nothing\n  \t\n# more" }) {
        SCOPED_TRACE(text);
        const DriveScript script = DriveScript::parse(text);
        EXPECT_TRUE(script.isValid());
        EXPECT_TRUE(script.steps().empty());
    }
}
