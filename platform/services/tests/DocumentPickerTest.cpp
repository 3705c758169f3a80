/*
 * Drives a document picker through a presenter that records the prompt and lets the test press a
 * button by title. The picker lists files from its source folder as buttons, with Cancel last, and
 * reports to its delegate. A chosen file is copied into an inbox below the sandbox's temporary
 * directory, and the delegate is told through the main loop, so tests that pick a file pump that
 * loop before they look at the delegate. A cancel is told before the button press returns.
 */
#include "platform/services/DocumentPicker.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tov;

namespace {

// Keeps what each callback delivered and counts the calls, so a test can wait for an answer
// without knowing which kind it will be.
class RecordingPickerDelegate : public DocumentPickerDelegate {
public:
    void documentPickerDidPickDocumentsAtURLs(DocumentPicker&, const std::vector<std::filesystem::path>& urls) override
    {
        picked = urls;
        ++calls;
    }
    void documentPickerWasCancelled(DocumentPicker&) override
    {
        cancelled = true;
        ++calls;
    }
    void documentPickerDidFail(DocumentPicker&, const Error& error) override
    {
        failure = error;
        ++calls;
    }
    std::vector<std::filesystem::path> picked;
    bool cancelled { false };
    std::optional<Error> failure;
    int calls { 0 };
};

void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << contents;
}

// Titles keep the order of the request, so comparing them checks the sorting and the place of
// Cancel as well as which files are offered.
std::vector<std::string> buttonTitles(const PromptRequest& request)
{
    std::vector<std::string> titles;
    for (const auto& button : request.buttons)
        titles.push_back(button.title);
    return titles;
}

} // namespace

TEST(DocumentPicker, OffersMatchingFilesAndImportsACopyOfThePickedOne)
{
    auto folder = DocumentPicker::sourceFolder();
    // Each entry probes one rule of the listing: an upper-case extension still matches its type,
    // text is offered only for the general type, and the hidden file, the one in a subfolder and
    // the symbolic link are left out of both lists.
    writeFile(folder / "b clip.MOV", "movie bytes");
    writeFile(folder / "a.txt", "text");
    writeFile(folder / ".hidden.mp4", "hidden");
    writeFile(folder / "sub" / "nested.mp4", "nested");
    std::filesystem::create_symlink(folder / "b clip.MOV", folder / "link.mp4");

    auto presenter = test::RecordingPresenter::create();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto movies = DocumentPicker::create({ "public.movie" });
    movies->setPresenter(presenter);
    movies->setDelegate(delegate);
    movies->present(nullptr);
    EXPECT_EQ(buttonTitles(*presenter->lastRequest()), (std::vector<std::string> { "b clip.MOV", "Cancel" }));
    presenter->choose("Cancel");
    EXPECT_TRUE(delegate->cancelled);

    auto anything = DocumentPicker::create({ "public.data" });
    anything->setPresenter(presenter);
    anything->setDelegate(delegate);
    anything->present(nullptr);
    EXPECT_EQ(buttonTitles(*presenter->lastRequest()), (std::vector<std::string> { "a.txt", "b clip.MOV", "Cancel" }));
    presenter->choose("b clip.MOV");
    // The copy is announced later through the main loop, so reading the picked list straight after
    // the press could find it empty.
    test::runMainUntil([&] { return !delegate->picked.empty(); });
    ASSERT_EQ(delegate->picked.size(), 1u);
    auto copy = delegate->picked[0];
    EXPECT_EQ(copy.filename(), "b clip.MOV");
    // The copy lies two levels below the temporary directory, as inbox, then one folder, then the
    // file, which is why the parent is taken twice. The file keeps its own name.
    EXPECT_EQ(copy.parent_path().parent_path(), Sandbox::current()->temporaryDirectory() / "DocumentPickerInbox");
    std::ifstream stream(copy, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    EXPECT_EQ(contents.str(), "movie bytes");
    EXPECT_TRUE(std::filesystem::exists(folder / "b clip.MOV")) << "the original stays";
}

TEST(DocumentPicker, AFileGoneBeforeItsCopyIsAFailureNeverAPick)
{
    auto folder = DocumentPicker::sourceFolder();
    writeFile(folder / "vanishing.mp4", "bytes");
    auto presenter = test::RecordingPresenter::create();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = DocumentPicker::create({ "public.data" });
    picker->setPresenter(presenter);
    picker->setDelegate(delegate);
    picker->present(nullptr);
    // Removed after the list was built but before the choice, so the button still exists and the
    // copy is what fails.
    std::filesystem::remove(folder / "vanishing.mp4");
    presenter->choose("vanishing.mp4");
    // Waits for a callback of either kind, so a wrongly reported pick would end the wait and be
    // caught by the checks below.
    test::runMainUntil([&] { return delegate->calls > 0; });
    EXPECT_TRUE(delegate->failure);
    EXPECT_TRUE(delegate->picked.empty());
}

TEST(DocumentPicker, ADelegateMayPresentThePickerAgainOrDropItWhileTold)
{
    struct Reopener : DocumentPickerDelegate {
        void documentPickerWasCancelled(DocumentPicker& picker) override
        {
            // The first cancel reopens the picker from inside its own callback; the second drops
            // the reference the test holds, while the picker is still in the middle of the call.
            if (++cancels == 1)
                picker.present(nullptr);
            else
                held.reset();
        }
        int cancels { 0 };
        std::shared_ptr<DocumentPicker> held;
    };
    auto presenter = test::RecordingPresenter::create();
    auto delegate = std::make_shared<Reopener>();
    delegate->held = DocumentPicker::create({ "public.data" });
    std::weak_ptr<DocumentPicker> weakPicker = delegate->held;
    delegate->held->setPresenter(presenter);
    delegate->held->setDelegate(delegate);
    delegate->held->present(nullptr);
    presenter->choose("Cancel");
    EXPECT_EQ(presenter->openCount(), 1u) << "presented again from inside the call";
    presenter->choose("Cancel");
    EXPECT_EQ(delegate->cancels, 2);
    // Expired means that nothing keeps the picker alive once the callback has returned, even
    // though the delegate lives on.
    EXPECT_TRUE(weakPicker.expired());
}
