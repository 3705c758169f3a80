// The system bar buttons speak the language the app runs in, in every language the
// app ships: their titles come from the platform's own table, never English alone.

#include "platform/ui/BarButtonItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringsTable.h"
#include "platform/foundation/SystemText.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(BarButtonItem, SystemTitlesAreTranslatedInEveryShippedLanguage)
{
    const struct {
        // The English word has two uses below: it is the key looked up in each language's table,
        // and the text a translated title must differ from.
        BarButtonSystemItem item;
        const char* english;
    } items[] = {
        { BarButtonSystemItem::Edit, "Edit" },
        { BarButtonSystemItem::Done, "Done" },
        { BarButtonSystemItem::Cancel, "Cancel" },
        { BarButtonSystemItem::Save, "Save" },
    };
    const auto languages = Bundle::main()->localizations();
    // Without a lower bound, an empty list of languages would skip the loop and let the test pass.
    ASSERT_GE(languages.size(), 25u) << "the app's languages";
    for (const auto& language : languages) {
        SCOPED_TRACE(language);
        // The override has to be in place before the button is made, since the title is read right
        // after in that language.
        Locale::setPreferredLanguagesOverride(std::vector<std::string> { language });
        auto table = StringsTable::load(SystemText::bundle()->bundlePath() + "/" + language + ".lproj/Localizable.strings");
        ASSERT_FALSE(table.isError()) << table.error().toString();
        for (const auto& entry : items) {
            SCOPED_TRACE(entry.english);
            const std::string title = BarButtonItem::createWithSystemItem(entry.item, {})->title();
            // A key the table lacks turns into "(missing)", so a title that merely fell back to
            // English cannot match.
            EXPECT_EQ(title, table->lookup(entry.english).value_or("(missing)"));
            // The comparison above also passes when a table repeats the English word; this one
            // catches that. English itself is exempt.
            if (language != "en") {
                EXPECT_NE(title, entry.english);
            }
        }
    }
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "pt-BR" });
    // A fixed word, checked without going through the table.
    EXPECT_EQ(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Edit, {})->title(), "Editar");
    EXPECT_TRUE(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Add, {})->title().empty()) << "glyph items have no text";
}
