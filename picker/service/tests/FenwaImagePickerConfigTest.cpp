/*
 * Checks how the picker chooses its language and looks up its texts. The configuration is one
 * shared object: setting a preferred language, or none, picks a code and the matching .lproj
 * bundle, and the fenwa_localized functions then read from that bundle. The tests steer the choice
 * by overriding the system's languages or by handing in a bundle of their own. Since both the
 * override and the configuration outlive a test, the fixture resets them afterwards.
 */
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace {

// Every test leaves the shared configuration speaking the system language again.
class PickerLanguage : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The override goes first, so that the call after it chooses from the real system language
        // and not from the one the test put in place.
        tov::Locale::setPreferredLanguagesOverride(std::nullopt);
        FenwaImagePickerConfig::sharedInstance()->setPreferredLanguage(std::nullopt);
    }
};

// The texts the picker's screens look up in its own table.
const std::vector<std::string>& pickerKeys()
{
    // Each text is its own key, so the spelling here, conversions such as %zd included, must match
    // the tables exactly. A text added to the screens has to be added here as well to be covered
    // by the translation test.
    static const std::vector<std::string> keys { "Cancel", "Preview", "Full image", "Setting", "Processing...", "Edit", "Done",
        "OK", "Photos", "Videos", "No Photos or Videos", "iCloud sync failed", "Synchronizing photos from iCloud",
        "Select a maximum of %zd photos", "Select a minimum of %zd photos", "Can not choose both video and photo",
        "Can not choose both photo and GIF", "Select the video when in multi state, we will handle the video as a photo",
        "Allow %@ to access your album in \"Settings -> Privacy -> Photos\"", "Can not use camera",
        "Please allow %@ to access your camera in \"Settings -> Privacy -> Camera\"", "Selected for %ld seconds",
        "The photo library could not be read." };
    return keys;
}

// A supported code fits when the system language starts with it, and the longest fit wins. "ko-KP"
// starts with both "ko" and "ko-KP" and takes the second; "nb" fits none and gets "en".
TEST_F(PickerLanguage, TheLongestSupportedPrefixOfTheSystemLanguageIsChosen)
{
    struct Case {
        std::string systemLanguage;
        std::string code;
    };
    const Case cases[] = {
        { "pt-BR", "pt" },
        { "zh-Hant-TW", "zh-Hant" },
        { "zh-Hans-CN", "zh-Hans" },
        { "cs", "en" }, // the table is "cs-CZ", which is longer than the language
        { "cs-CZ", "cs-CZ" },
        { "ko-KR", "ko" },
        { "ko-KP", "ko-KP" }, // matches "ko" too; the longer code wins
        { "fr-CA", "fr" },
        { "en-GB", "en" },
        { "nb", "en" },
    };
    auto config = FenwaImagePickerConfig::sharedInstance();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.systemLanguage);
        tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { testCase.systemLanguage });
        // Passing no language makes the configuration choose again, so it has to follow the new
        // override. The choice itself is not reported as a preferred language, which stays empty.
        config->setPreferredLanguage(std::nullopt);
        EXPECT_EQ(config->languageCode(), testCase.code);
        EXPECT_FALSE(config->preferredLanguage().has_value());
        ASSERT_NE(config->languageBundle(), nullptr);
        EXPECT_EQ(std::filesystem::path(config->languageBundle()->bundlePath()).filename(), testCase.code + ".lproj");
    }
}

TEST_F(PickerLanguage, AGivenLanguageBeatsTheSystemOneAndIsKeptAsGiven)
{
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "ja-JP" });
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setPreferredLanguage("de-AT");
    EXPECT_EQ(config->preferredLanguage(), "de-AT");
    EXPECT_EQ(config->languageCode(), "de");
    // An empty string counts as no choice, so the overridden system language "ja-JP" decides again
    // and gives "ja".
    config->setPreferredLanguage("");
    EXPECT_EQ(config->languageCode(), "ja");
}

TEST_F(PickerLanguage, TextsComeTranslatedAndAMissingKeyShowsTheEnglishText)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setPreferredLanguage("de");
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKey("Cancel"), "Abbrechen");
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKey("No such text"), "No such text");
    // A value given for a missing key is shown in place of the key.
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKeyValue("No such text", "Fallback"), "Fallback");
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedFormat("Select a maximum of %zd photos", 9), "Du kannst höchstens 9 Fotos auswählen");

    config->setPreferredLanguage("zh-Hant-HK");
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKey("Photos"), "照片");
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKey("Videos"), "影片");

    // Without a language folder every text is its English key.
    config->setLanguageBundle(nullptr);
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedStringForKey("Cancel"), "Cancel");
}

TEST_F(PickerLanguage, EveryLanguageTranslatesEveryTextWithTheSameConversions)
{
    auto config = FenwaImagePickerConfig::sharedInstance();
    const auto picker = FenwaImagePicker::fenwa_imagePickerBundle();
    ASSERT_NE(picker, nullptr);
    // Matches a percent sign and the lower-case letters or @ after it, as in "%zd" or "%@". It
    // takes as many letters as it can, so a translation must not put a Latin letter directly after
    // a conversion.
    const std::regex conversion("%[a-z@]+");
    // Lists the conversions in the order they appear. Comparing the lists therefore demands the
    // same order too, since the arguments are filled in by position.
    auto conversionsOf = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
            found.push_back(it->str());
        return found;
    };
    // A fallback no table would hold, so a missing entry can be told from one that merely equals
    // its English key.
    const std::string missing = "\x01missing";
    for (const auto& code : FenwaImagePickerConfig::defaultSupportedLanguages()) {
        SCOPED_TRACE(code);
        config->setPreferredLanguage(code);
        // Stops the test if the code resolved to another language, because the checks below would
        // then read the wrong table.
        ASSERT_EQ(config->languageCode(), code);
        ASSERT_NE(config->languageBundle(), nullptr);
        for (const auto& key : pickerKeys()) {
            SCOPED_TRACE(key);
            const auto text = FenwaImagePicker::fenwa_localizedStringForKeyValue(key, missing);
            ASSERT_NE(text, missing);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(conversionsOf(text), conversionsOf(key));
            // Keys with a conversion are exempt, as are three short words that may be the same in
            // another language. Any other text equal to its key counts as untranslated.
            const bool mayStayEnglish = code == "en" || key.find('%') != std::string::npos || key == "OK" || key == "Photos" || key == "Videos";
            if (!mayStayEnglish) {
                EXPECT_NE(text, key) << "left in English";
            }
        }
    }
    EXPECT_EQ(picker->localizations().size(), 26u);
}

// The translation has two %zd but the call passes one number. Using it would read an argument that
// was not given, so the English text is filled in and one line is logged.
TEST_F(PickerLanguage, ATranslationThatDoesNotFitItsArgumentsFallsBackToTheEnglishText)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("tov-picker-strings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, so the table is fully on disk before the bundle is
        // opened.
        std::ofstream table(folder / "Localizable.strings");
        table << "\"Select a maximum of %zd photos\" = \"Höchstens %zd von %zd Fotos\";\n";
    }
    std::vector<std::string> logged;
    tov::setLogSink([&](const std::string& line) { logged.push_back(line); });
    FenwaImagePickerConfig::sharedInstance()->setLanguageBundle(tov::Bundle::atPath(folder.string()));
    EXPECT_EQ(FenwaImagePicker::fenwa_localizedFormat("Select a maximum of %zd photos", 4), "Select a maximum of 4 photos");
    // The sink refers to the local list of lines, so it must be taken out before that list goes
    // away.
    tov::setLogSink(nullptr);
    EXPECT_EQ(logged.size(), 1u);
    std::filesystem::remove_all(folder);
}

}
