// The shipped translations through the real resources: the device's languages choose
// the language folders (language and script, else the language alone, else English);
// the home screen and the More tab in Arabic and in Japanese draw every glyph, in
// their colours, with long texts shrunk to fit as far as their labels allow; the
// settings rows keep distinct titles in every shipped language.

#include "FrameTestHelpers.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/shell/AppDelegate.h"
#include "frame/shell/ZKMainNewDoesViewController.h"
#include "frame/ui/ZKToolItemEorsView.h"
#include "picker/screens/FenwaImagePickerOptions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringsTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "settings/screens/ZKSettingsEorsViewController.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

using frametest::near;

// The texts that ZKLocalizeEoesUtil looks up are checked against this table. It lies inside
// Localize.bundle, while the app's own table sits directly in the language folder of the main
// bundle, so the two paths must not be swapped.
std::string sharedTablePath(const std::string& folder)
{
    return tov::Bundle::main()->bundlePath() + "/Localize.bundle/" + folder + ".lproj/Localizable.strings";
}

// The file name comes from the lookup's own constant, so a renamed table is followed here without
// an edit.
std::string appTablePath(const std::string& folder)
{
    return tov::Bundle::main()->bundlePath() + "/" + folder + ".lproj/" + ZKAppLocalizeEoesUtil::kTableName + ".strings";
}

// The text of key in a table file read on its own, apart from the lookup under test.
std::string tableText(const std::string& path, const std::string& key)
{
    // A table that does not load, or a key it lacks, is recorded as a failure and yields an empty
    // string, so the caller's comparison still runs and the test goes on to its other cases.
    auto table = tov::StringsTable::load(path);
    EXPECT_FALSE(table.isError()) << path;
    if (table.isError())
        return {};
    auto text = table->lookup(key);
    EXPECT_TRUE(text) << key << " in " << path;
    return text.value_or(std::string());
}

// The languages whose two tables both ship in this tree, English first.
std::vector<std::string> shippedLanguages()
{
    // A folder counts when both of its tables exist. One with a single table is left out, because
    // the tests below look texts up in both.
    std::vector<std::string> languages;
    for (const auto& folder : tov::Bundle::main()->localizations()) {
        if (std::filesystem::exists(appTablePath(folder)) && std::filesystem::exists(sharedTablePath(folder)))
            languages.push_back(folder);
    }
    // Moves "en" to the front and keeps the others in their order. The settings test relies on
    // this: it records the English titles on its first round and compares the later languages with
    // them.
    std::stable_partition(languages.begin(), languages.end(), [](const std::string& l) { return l == "en"; });
    return languages;
}

// The utility caches the bundle it has chosen, and that cache outlives a test. It is therefore
// dropped before and after each test as well as on every change of language.
class TranslatedTexts : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears a main bundle path that an earlier test in the process may have set, so the
        // lookups read the app's real resources.
        tov::Bundle::setMainBundlePath(std::nullopt);
        ZKLocalizeEoesUtil::resetCachedBundle();
    }
    void TearDown() override { ZKLocalizeEoesUtil::resetCachedBundle(); }

    // The order matters: the override is set first and the cached bundle dropped after it, so the
    // next lookup chooses its folder by the new languages and not by the previous ones.
    static void useLanguages(std::vector<std::string> languages)
    {
        tov::Locale::setPreferredLanguagesOverride(std::move(languages));
        ZKLocalizeEoesUtil::resetCachedBundle();
    }
};

// Launches the app in a language and drives its window.
class TranslatedScreens : public TranslatedTexts {
protected:
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<tov::UITestDriver> driver;

    // The language has to be chosen before the app launches, since the screens take their texts
    // while they are built. The missing glyph report is cleared here too, so what it holds later
    // comes from this launch. A second call in one test needs the application and the delegate's
    // initialization reset first.
    void launch(const std::string& language)
    {
        useLanguages({ language });
        tov::TextLayout::clearMissingGlyphReport();
        AppDelegate::initialize();
        delegate = AppDelegate::create();
        tov::Application::shared().setDelegate(delegate);
        tov::Application::shared().launch();
        driver = std::make_unique<tov::UITestDriver>(delegate->window);
        driver->advance(1);
    }
    std::shared_ptr<tov::TabBarController> tabs()
    {
        return std::dynamic_pointer_cast<tov::TabBarController>(delegate->window->rootViewController());
    }
    // Looks at the top of the tab's navigation stack, which is the root as long as nothing has
    // been pushed. Gives null when the tab holds no navigation controller or the screen is of
    // another type; the index itself is not checked.
    template <typename Screen>
    std::shared_ptr<Screen> rootOfTab(size_t index)
    {
        auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(tabs()->viewControllers()[index]);
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }
    // Draws at scale 2, yet the tests pass colorAt plain window coordinates without doubling them.
    // Returns null after recording a failure, so callers assert the result before they probe it.
    std::unique_ptr<tov::Snapshot> screenshot(const std::string& name)
    {
        auto shot = driver->screenshot(2);
        EXPECT_FALSE(shot.isError()) << shot.error().toString();
        if (shot.isError())
            return nullptr;
        if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"); folder && *folder) {
            const std::string path = std::string(folder) + "/" + name + ".png";
            EXPECT_FALSE(shot.value()->writePNG(path).isError()) << path;
        }
        return shot.releaseValue();
    }
    // Every shown label that may shrink either fits its text at the size it draws, or
    // has shrunk it as far as it allows; none spills into its neighbours.
    void expectLabelsFit()
    {
        // Counts the labels that reach the check, so that a search which finds nothing fails at
        // the end instead of passing without having tested a label.
        size_t checked = 0;
        for (const auto& view : driver->findAll([](const tov::View& v) {
                 auto label = dynamic_cast<const tov::Label*>(&v);
                 return label && label->adjustsFontSizeToFitWidth() && !label->text().empty() && label->window();
             })) {
            auto label = std::static_pointer_cast<tov::Label>(view);
            bool shown = true;
            // A label may be unhidden itself and still not be drawn because a view above it is
            // hidden, so the walk goes up through all its superviews.
            for (const tov::View* v = label.get(); v; v = v->superview().get())
                shown = shown && !v->isHidden();
            const tov::Size box = label->bounds().size;
            if (!shown || box.width <= 0 || box.height <= 0)
                continue;
            SCOPED_TRACE(label->text());
            ++checked;
            const double size = label->effectiveFontSize();
            // The smallest size the label may shrink to: a 20 point font with a scale factor of
            // 0.5 gives 10. A label already drawn at that size has done what it can and is
            // skipped, even if its text is still too long. The small margin absorbs rounding.
            const double minimum = label->font().pointSize() * label->minimumScaleFactor();
            if (size <= minimum + 1e-6)
                continue;
            const int lines = label->numberOfLines();
            // Lays the text out again at the size the label draws. A single line gets no width
            // limit, so its full width can be held against the box; several lines wrap at the
            // box's width, and their height is compared instead. Half a point is allowed for
            // rounding.
            tov::TextLayout layout(label->attributedText(), label->font().withSize(size), label->textColor(),
                lines == 1 ? 0 : box.width, 0, tov::LineBreakMode::WordWrap, label->textAlignment());
            if (lines == 1) {
                EXPECT_LE(layout.size().width, box.width + 0.5);
            } else {
                EXPECT_LE(layout.size().height, box.height + 0.5);
                // Zero lines means the label sets no limit, so the count is compared only when
                // there is one.
                if (lines > 0) {
                    EXPECT_LE(layout.lineCount(), lines);
                }
            }
            EXPECT_FALSE(label->isTruncated());
        }
        EXPECT_GT(checked, 0u);
    }
};

}

TEST_F(TranslatedTexts, TheDevicesLanguagesChooseTheirFolders)
{
    // The device's language and the folder it should lead to. "zh-Hant-TW" keeps its script and
    // drops the region, "pt-BR" falls back to the language alone, and "nb", which has no folder of
    // its own here, ends at English.
    const struct {
        const char* device;
        const char* folder;
    } cases[] = {
        { "ja", "ja" },
        { "pt-BR", "pt" },
        { "zh-Hant-TW", "zh-Hant" },
        { "zh-Hans-CN", "zh-Hans" },
        { "cs-CZ", "cs" },
        { "ko-KP", "ko" },
        { "he", "he" },
        { "nb", "en" },
    };
    const auto shipped = shippedLanguages();
    size_t checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const std::string folder = c.folder;
        if (std::find(shipped.begin(), shipped.end(), folder) == shipped.end()) {
            // Until every language's tables are merged into this tree; the text check
            // (scripts/check-texts.sh) requires them once they are listed.
            std::cout << "[ note ] " << folder << " is not shipped in this tree\n";
            continue;
        }
        ++checked;
        useLanguages({ c.device });
        const std::string myCreation = ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation");
        const std::string next = ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Next", "Next");
        const std::string more = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("More", "More");
        // The key "Successed" and its English text "Success" differ, so the comparisons with
        // English below use the text and not the key.
        const std::string success = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success");
        // English is compared with literal texts and leaves the loop here, because the last check
        // demands that a text differ from the English one.
        if (folder == "en") {
            EXPECT_EQ(myCreation, "My Creation");
            EXPECT_EQ(next, "Next");
            EXPECT_EQ(more, "More");
            EXPECT_EQ(success, "Success");
            continue;
        }
        EXPECT_EQ(myCreation, tableText(appTablePath(folder), "My Creation"));
        EXPECT_EQ(next, tableText(appTablePath(folder), "Next"));
        EXPECT_EQ(more, tableText(sharedTablePath(folder), "More"));
        EXPECT_EQ(success, tableText(sharedTablePath(folder), "Successed"));
        // A table that still carried the English text would pass the comparisons above, since
        // lookup and table would agree. This check catches it.
        for (const auto& [text, english] : { std::pair { myCreation, "My Creation" }, std::pair { next, "Next" },
                 std::pair { more, "More" }, std::pair { success, "Success" } })
            EXPECT_NE(text, english);
    }
    // Languages that are not shipped are skipped above, so at least six of the eight cases must
    // really have run.
    EXPECT_GE(checked, 6u);

    // Spelled out for two of them, so that a table that moved its texts shows here.
    useLanguages({ "ja" });
    EXPECT_EQ(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation"), "マイ作品");
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Successed"), "成功しました");
    useLanguages({ "ko-KP" });
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"), "취소");
}

TEST_F(TranslatedScreens, JapaneseTabTitlesAndThePickersNextButton)
{
    launch("ja");
    // The first tab bears the app's name, which stays the same in Japanese; the other two are
    // translated.
    const char* expected[] = { "Tovanique", "マイ作品", "その他" };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tabs()->viewControllers()[i]->tabBarItem()->title(), expected[i]);
    FenwaImagePickerOptions options;
    // The picker's default button title is looked up when this is called, so it follows the
    // language set by launch().
    options.configDefaultBtnTitle();
    EXPECT_EQ(options.doneBtnTitleStr, "次へ");
}

TEST_F(TranslatedScreens, HomeAndMoreInArabicAndJapaneseDrawEveryGlyphAndFitTheirTexts)
{
    for (const char* language : { "ar", "ja" }) {
        SCOPED_TRACE(language);
        launch(language);
        auto home = rootOfTab<ZKMainNewDoesViewController>(0);
        ASSERT_TRUE(home);
        auto shot = screenshot(std::string("home-") + language);
        ASSERT_TRUE(shot);
        // Converting to a null view gives window coordinates, the same space in which the picture
        // is probed.
        const tov::Rect barFrame = tabs()->tabBar()->convertRectToView(tabs()->tabBar()->bounds(), nullptr);
        const auto& tiles = home->toolItemViews();
        size_t visibleTiles = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(ZKMainNewDoesViewController::toolItems()[i].title);
            // The tool item table holds the English title, so a tile that shows the same text was
            // not translated.
            EXPECT_NE(tiles[i]->titleLabel()->text(), ZKMainNewDoesViewController::toolItems()[i].title);
            const tov::Rect frame = tiles[i]->convertRectToView(tiles[i]->bounds(), nullptr);
            // The middle of the tile, three points above its bottom edge: a tile at 16, 56 of 171
            // by 100 is probed at 101.5, 153. The tile's own colour is expected there.
            const tov::Point probe { frame.minX() + frame.width() / 2, frame.maxY() - 3 };
            // At this height the tab bar would be probed instead of the tile, so such a tile is
            // passed over and not counted.
            if (probe.y >= barFrame.minY())
                continue;
            ++visibleTiles;
            EXPECT_TRUE(near(shot->colorAt(probe),
                ZKColorConstructors::colorWithHexRGB(ZKMainNewDoesViewController::toolItems()[i].color)));
        }
        EXPECT_GE(visibleTiles, 8u);
        EXPECT_TRUE(near(shot->colorAt({ barFrame.minX() + 2, barFrame.minY() + 2 }), tov::Color::white()));
        expectLabelsFit();

        tabs()->setSelectedIndex(2);
        driver->advance(1);
        auto more = rootOfTab<ZKSettingsEorsViewController>(2);
        ASSERT_TRUE(more);
        auto moreShot = screenshot(std::string("more-") + language);
        ASSERT_TRUE(moreShot);
        auto table = more->tableView();
        size_t cellsSeen = 0;
        for (const auto& cell : table->visibleCells()) {
            const tov::Rect frame = cell->convertRectToView(cell->bounds(), nullptr);
            // A cell that reaches the tab bar is passed over, as the bar may cover it.
            if (frame.maxY() >= barFrame.minY())
                continue;
            ++cellsSeen;
            // The cell's own background, left of its text.
            EXPECT_TRUE(near(moreShot->colorAt({ frame.minX() + 3, frame.midY() }), tov::SystemColor::secondarySystemGroupedBackground()));
        }
        EXPECT_GE(cellsSeen, 3u);
        expectLabelsFit();
        // The report was cleared at launch, so an empty list covers both the home screen and the
        // More tab in this language.
        EXPECT_EQ(tov::TextLayout::textsWithMissingGlyphs(), std::vector<std::string> {});
        // The next round launches the app again in this process, so the application and the
        // delegate's one-time initialization are put back first.
        tov::Application::shared().reset();
        AppDelegate::resetInitialization();
    }
}

// A message of two phrases ("Failed, Free space: ...") is joined with the comma the
// language writes, not the English one.
TEST_F(TranslatedTexts, TwoPhrasesAreJoinedWithTheLanguagesComma)
{
    // The separator includes its spacing: the English and Arabic commas are followed by a space,
    // the Japanese and Chinese ones are not.
    const struct {
        const char* language;
        const char* joined;
    } cases[] = {
        { "en", "Failed, Free space" },
        { "de", "Failed, Free space" },
        { "ar", "Failed، Free space" },
        { "ja", "Failed、Free space" },
        { "zh-Hans", "Failed，Free space" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguages({ c.language });
        EXPECT_EQ(ZKLocalizeEoesUtil::joinedPhrases("Failed", "Free space"), c.joined);
    }
}

TEST_F(TranslatedTexts, SettingsRowsKeepDistinctTitlesInEveryLanguage)
{
    const auto languages = shippedLanguages();
    // With English alone there would be no translation to compare, and the loop would prove
    // little.
    ASSERT_GE(languages.size(), 2u);
    std::vector<std::string> englishTitles;
    for (const auto& language : languages) {
        SCOPED_TRACE(language);
        useLanguages({ language });
        // A new screen is built for each language, after the language is set, so that its rows
        // take their titles from the right tables.
        auto screen = ZKSettingsEorsViewController::create();
        screen->loadViewIfNeeded();
        auto table = screen->tableView();
        ASSERT_TRUE(table);
        std::vector<std::string> titles;
        for (int64_t s = 0; s < table->numberOfSections(); ++s) {
            for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) {
                auto item = screen->itemForIndexPath(tov::IndexPath::forRow(r, s));
                ASSERT_TRUE(item);
                titles.push_back(item->title);
            }
        }
        ASSERT_GE(titles.size(), 6u);
        // A set drops duplicates, so its size equals the list's only when no two rows share a
        // title.
        EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()).size(), titles.size());
        for (const auto& title : titles)
            EXPECT_FALSE(title.empty());
        if (language == "en") {
            englishTitles = titles;
            continue;
        }
        // Stops the test before the loop below could index past the English titles if a language
        // had a different number of rows, or if English had not come first.
        ASSERT_EQ(titles.size(), englishTitles.size());
        for (size_t i = 0; i < titles.size(); ++i)
            EXPECT_NE(titles[i], englishTitles[i]) << englishTitles[i];
    }
}
