/*
 * Runs the dialogs and the work for packing library items into a zip and for unpacking an archive.
 * Packing goes from the type sheet to a prompt for name and, if wanted, password, and on to
 * createArchive; unpacking goes from openArchiveRow, with a password prompt in between for
 * protected archives, to extract. Both show the screen's waiting view while the archive layer
 * works, and their completion takes it down and reloads the list. The screen is held weakly and
 * holds the state between the steps: the selection, the current archive and the waiting view.
 */
#include "library/screens/ZKFileLibraryEoesArchiver.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileLibraryEoesNaming.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"

namespace {

// For texts whose key differs from the English wording, such as "cancel" and "Cancel"; the
// overload below uses the text as its own key.
std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kMessageSeconds = 1;
constexpr double kExtractionErrorSeconds = 2;

// Without an argument the action carries an empty function: Cancel then has no work of its own.
std::shared_ptr<tov::AlertAction> cancelAction(std::function<void(tov::AlertAction&)> run = {})
{
    return tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel, std::move(run));
}

}

ZKFileLibraryEoesArchiver::ZKFileLibraryEoesArchiver(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

// A null item is allowed and stands for the screen's current selection, which showPrompt looks up
// once a type has been chosen.
void ZKFileLibraryEoesArchiver::showTypeSheet(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& anchor)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::showTypeSheet");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto sheet = tov::AlertController::create(localized("Compress"), {}, tov::AlertControllerStyle::ActionSheet);
    // The screen owns this archiver: while the screen is there, so is it.
    auto prompt = [weak = m_screen, this, item](void (ZKFileLibraryEoesArchiver::*show)(const std::shared_ptr<ZKFileEoesModel>&)) {
        // Turns one of the two prompt methods into an action handler. The lock comes before this
        // is touched, since the archiver may have gone together with its screen while the sheet
        // was open.
        return [weak, this, item, show](tov::AlertAction&) {
            if (weak.lock())
                (this->*show)(item);
        };
    };
    sheet->addAction(tov::AlertAction::create(localized("Not Encrypt"), tov::AlertActionStyle::Default, prompt(&ZKFileLibraryEoesArchiver::showNamePrompt)));
    sheet->addAction(tov::AlertAction::create(localized("Encrypt"), tov::AlertActionStyle::Default, prompt(&ZKFileLibraryEoesArchiver::showNameAndPasswordPrompt)));
    sheet->addAction(cancelAction());
    // On a tablet the sheet is shown as a popover pointing at the tapped view; without an anchor
    // the style is left alone.
    if (screen->isTablet() && anchor) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(anchor);
    }
    screen->presentViewController(sheet, true);
}

void ZKFileLibraryEoesArchiver::showNamePrompt(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::showNamePrompt");
    showPrompt(item, false);
}

void ZKFileLibraryEoesArchiver::showNameAndPasswordPrompt(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::showNameAndPasswordPrompt");
    showPrompt(item, true);
}

// Common to both prompts; withPassword decides on the message, the second field and the checks
// after OK.
void ZKFileLibraryEoesArchiver::showPrompt(const std::shared_ptr<ZKFileEoesModel>& item, bool withPassword)
{
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // The list is copied here and again into the OK handler, so a selection that changes while the
    // prompt is open does not alter what gets packed.
    auto items = item ? Items { item } : screen->selectedFileModels;
    // Also protects items[0] below, which supplies the suggested name.
    if (items.empty())
        return;
    const std::string message = withPassword ? localized("Compress") : localized("Please input new name", "Please enter a name");
    auto alert = tov::AlertController::create({}, message, tov::AlertControllerStyle::Alert);
    alert->addTextField([&](tov::TextField& field) {
        // The tags are how the OK handler tells the fields apart, so it does not depend on their
        // order or number.
        field.tag = ZKFileLibraryEoesViewController::kArchiveNameFieldTag;
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(localized("Name"));
        // The suggestion is the first item's name without its extension, even when several items
        // are packed.
        field.setText(ZKFileLibraryEoesNaming::withoutExtension(items[0]->fileName));
    });
    if (withPassword) {
        alert->addTextField([&](tov::TextField& field) {
            field.tag = ZKFileLibraryEoesViewController::kArchivePasswordFieldTag;
            field.setPlaceholder(localized("Password"));
            field.keyboardType = tov::KeyboardType::ASCIICapable;
            field.setSecureTextEntry(true);
        });
    }
    alert->addAction(cancelAction());
    // The alert holds its actions, so an action holding the alert strongly would keep both alive
    // after it has closed.
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak = m_screen, this, weakAlert, items, withPassword](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        std::string name;
        // Stays empty in the prompt without a password field; createArchive receives it in that
        // form for an archive that is not encrypted.
        std::string password;
        for (const auto& field : shown->textFields()) {
            if (field->tag == ZKFileLibraryEoesViewController::kArchiveNameFieldTag)
                name = field->text();
            else if (field->tag == ZKFileLibraryEoesViewController::kArchivePasswordFieldTag)
                password = field->text();
        }
        // The two checks differ in their message, since with a password either of two fields may
        // be the empty one. A rejected input ends here, before anything is written.
        if (!withPassword && name.empty())
            return screen->showTextMessageDismissAfter(localized("The name can not be null"), kMessageSeconds);
        if (withPassword && (name.empty() || password.empty()))
            return screen->showTextMessageDismissAfter(localized("Input can not be empty"), kMessageSeconds);
        createArchive(items, name, password);
    }));
    screen->presentViewController(alert, true);
}

void ZKFileLibraryEoesArchiver::createArchive(const Items& items, const std::string& typedName, const std::string& password)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::createArchive");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // Yields either a path or a problem. The password takes part because it can be rejected too,
    // not just the name.
    const auto zip = ZKFileLibraryEoesNaming::zipDestination(screen->parentFilePath(), typedName, password);
    if (zip.problem) {
        // These cases end before the waiting view is shown, so there is nothing to take down
        // again.
        switch (*zip.problem) {
        case ZKFileLibraryEoesNaming::ZipProblem::IllegalName:
            screen->showTextMessageDismissAfter(localized("Illegal file name"), kMessageSeconds);
            break;
        case ZKFileLibraryEoesNaming::ZipProblem::InvalidPassword:
            screen->showTextMessageDismissAfter(localized("Password") + "," + localized("Invalid input"), kMessageSeconds);
            break;
        case ZKFileLibraryEoesNaming::ZipProblem::NameExists:
            screen->showTextMessageDismissAfter(localized("Name already exists"), kMessageSeconds);
            break;
        }
        return;
    }
    const std::string destination = zip.path;
    // Plain paths are handed on, so the generator does not depend on the items, which a reload may
    // replace meanwhile.
    std::vector<std::string> paths;
    for (const auto& item : items)
        paths.push_back(item->filePath);
    // Shown before the work starts, so that the completion finds a waiting view to dismiss however
    // soon it is called.
    screen->showCompressVideoActionWaitingView();
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(destination, paths, password,
        [weak = m_screen, destination](bool success, const std::optional<tov::Error>&) {
            // The screen may have been closed during the packing; the result then goes unreported.
            auto screen = weak.lock();
            if (!screen)
                return;
            // Precedes the success check, as the waiting view has to go after a failure too.
            screen->dismissCompressVideoActionWaitingView();
            if (!success)
                return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
            screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
            screen->setEditing(false, false);
            // The reload must come before the next call, which looks for the new archive's row by
            // its path.
            screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
            screen->showCellSelectStateTwinklingForFilePath(destination);
        });
}

// Returns false when a password prompt has been opened and the extraction waits for it. The result
// is true otherwise, which means that no prompt is pending, not that the extraction has finished
// or succeeded.
bool ZKFileLibraryEoesArchiver::openArchiveRow(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::openArchiveRow");
    auto screen = m_screen.lock();
    if (!screen)
        return true;
    // Kept on the screen because a protected archive is needed again after the prompt, when
    // extract picks it up from there. Should it be null, the password question is skipped and
    // extract returns at once.
    screen->currentArchive = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(item->filePath);
    if (screen->currentArchive && screen->currentArchive->isCompressVideoFilePasswordProtected()) {
        showPasswordPrompt(item);
        return false;
    }
    extract(item, std::nullopt);
    return true;
}

void ZKFileLibraryEoesArchiver::showPasswordPrompt(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::showPasswordPrompt");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto alert = tov::AlertController::create({}, localized("Please enter the password"), tov::AlertControllerStyle::Alert);
    // The prompt's single field, which is why the OK handler can take the first one without a tag.
    alert->addTextField([](tov::TextField& field) { field.setSecureTextEntry(true); });
    // The archive's row stays selected behind the prompt, and no longer than it.
    alert->addAction(cancelAction([weak = m_screen](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->deselectAllRows(true);
    }));
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak = m_screen, this, weakAlert, item](tov::AlertAction&) {
        auto shown = weakAlert.lock();
        // The screen is checked before extract is called on this, and the alert must still exist
        // because the password is read from its field.
        if (weak.lock() && shown)
            extract(item, shown->textFields().front()->text());
    }));
    screen->presentViewController(alert, true);
}

// Unpacks the screen's current archive, not one made from item, which supplies just the name for
// the destination folder. openArchiveRow must therefore have set currentArchive.
void ZKFileLibraryEoesArchiver::extract(const std::shared_ptr<ZKFileEoesModel>& item, const std::optional<std::string>& password)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesArchiver::extract");
    auto screen = m_screen.lock();
    if (!screen || !screen->currentArchive)
        return;
    // An own reference: the screen may switch to another archive while this one is still being
    // unpacked.
    auto archive = screen->currentArchive;
    // Must precede the start of the extraction. No password and an empty one are the same from
    // here on.
    archive->setPassword(password.value_or(std::string()));
    const std::string destination = ZKFileLibraryEoesNaming::extractionFolder(screen->parentFilePath(), item->fileName);
    screen->showCompressVideoActionWaitingView();
    // A long extraction (or an archive that only pretends to be small) can be stopped:
    // the adaptor ends it and removes what it wrote.
    std::weak_ptr<ZKOSBaseEorsArchive> weakArchive = archive;
    // The button belongs to the waiting view, so it is set up after that view has been shown.
    auto button = screen->extractWaitingView->button();
    button->setTitle(localized("cancel", "Cancel"), tov::ControlStateNormal);
    button->addAction(
        [weakArchive](tov::Control&) {
            // Weak, so the button does not prolong the archive's life; a tap after the archive is
            // gone does nothing.
            if (auto running = weakArchive.lock())
                running->cancelExtraction();
        },
        tov::ControlEventTouchUpInside);
    // The completion holds the archive strongly, which keeps it alive while its work is pending.
    // The success flag is ignored: the outcome is read from the error alone, and a missing error
    // counts as success.
    archive->decompressCompressVideoArchiveToDestFolderCompletion(destination,
        [weak = m_screen, archive, destination](bool, const std::optional<tov::Error>& error) {
            // The password is not kept once the extraction is over.
            archive->setPassword({});
            // Looked up after the password has been cleared, so the clearing also happens when the
            // screen is gone.
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->dismissCompressVideoActionWaitingView();
            // The archive's row, selected since its tap, gives way to the new folder's, or
            // to none when nothing was extracted.
            screen->deselectAllRows(false);
            // Runs after a failure or a stop as well, so the list matches the disk again. The new
            // folder's row can be found by path once the reload is done, hence the order.
            screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
            screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(destination);
            // The user asked for the stop: nothing to tell.
            if (!error || error->code == kZKOSArchiveErrorCancelled)
                return;
            // Errors other than a stop by the user get a message, shown for 2 seconds where the
            // packing messages get 1; a description without text is replaced by "Failed".
            std::string text = error->localizedDescription();
            // The archive layer's texts are English; the one a user causes, a wrong
            // password, is said in the user's language.
            if (text == kVqZipWrongPasswordText)
                text = localized(kVqZipWrongPasswordText);
            screen->showTextMessageDismissAfter(text.empty() ? localized("Failed") : text, kExtractionErrorSeconds);
        });
}
