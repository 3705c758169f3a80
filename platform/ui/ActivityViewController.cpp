/*
 * Offers the activities that suit the kinds of the sheet's items, runs the chosen one and tells
 * the completion handler how it went. availableActivityTypes() is the one source for the rows, the
 * panel's height and the check in performActivity(). From there control goes to the folder
 * chooser, the default application, an extension or the pasteboard, and each route ends in
 * finish(), which dismisses the sheet and then calls report(). The endings share the latch
 * m_finished, set before an outcome is passed on, so a late tap or callback changes nothing.
 */
#include "platform/ui/ActivityViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/SystemText.h"
#include "platform/ui/DefaultAppLauncher.h"
#include "platform/ui/FolderChooserViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tov {

namespace {

constexpr double kHeaderHeight = 56;
constexpr double kRowHeight = 52;
constexpr double kBottomPadding = 8;
constexpr double kPopoverWidth = 320;
constexpr double kPanelCornerRadius = 13;
constexpr double kDimmingAlpha = 0.2;
constexpr double kSideInset = 20;
// Enough numbered names for any folder a person keeps.
constexpr int kMostNumberedNames = 10000;

std::optional<std::filesystem::path>& filesRootSetting()
{
    static std::optional<std::filesystem::path> root;
    return root;
}

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        // write() may take fewer bytes than asked, so the rest goes round again: 60 of 100 written
        // leaves data 60 further on and size at 40.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A staged new file for the name in the folder (StagedFile: the name appears only once
// the file is whole, even if the process is killed), numbering the name when it is
// taken.
ErrorOr<std::unique_ptr<StagedFile>> createStaged(const std::filesystem::path& folder, const std::string& name)
{
    const std::filesystem::path base(name);
    const std::string stem = base.stem().string(), extension = base.extension().string();
    // The bare name comes first, then numbers from 2: "photo.jpg", "photo 2.jpg", "photo 3.jpg".
    // The stem ends at the last dot, so "a.tar.gz" becomes "a.tar 2.gz". An error other than a
    // taken name is returned at once.
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        auto file = StagedFile::create(folder / (n == 1 ? name : stem + " " + std::to_string(n) + extension));
        if (!file.isError() || file.error().code != EEXIST)
            return file;
    }
    return Error::fromErrno(EEXIST, (folder / name).string());
}

// Only the last component of an outside name is used; empty, "." and ".." get a
// plain name.
std::string safeName(const std::string& outside, const std::string& fallback)
{
    // filename() drops the folders, so "../../notes.txt" gives "notes.txt"; a path ending in a
    // slash gives an empty name and so the fallback.
    std::string name = std::filesystem::path(outside).filename().string();
    if (name.empty() || name == "." || name == "..")
        return fallback;
    return name;
}

}

std::shared_ptr<ActivityViewController> ActivityViewController::create(std::vector<ActivityItem> items)
{
    std::shared_ptr<ActivityViewController> sheet(new ActivityViewController());
    sheet->m_items = std::move(items);
    sheet->modalPresentationStyle = ModalPresentationStyle::Popover;
    return sheet;
}

// A popover's compact form is set to Custom, which isPopover() later reads as no popover and
// loadView() answers with the bottom panel.
std::shared_ptr<PresentationController> ActivityViewController::makePresentationController()
{
    auto presentation = ViewController::makePresentationController();
    // Where a popover does not fit, the sheet draws its own panel and dim over the
    // screen below.
    if (auto popover = std::dynamic_pointer_cast<PopoverPresentationController>(presentation))
        popover->compactAdaptiveStyle = ModalPresentationStyle::Custom;
    return presentation;
}

// The requested style is not enough: a popover may adapt to Custom in a compact window, so the
// presentation controller is asked what it comes to.
bool ActivityViewController::isPopover()
{
    return modalPresentationStyle == ModalPresentationStyle::Popover
        && presentationController()->adaptivePresentationStyle() == ModalPresentationStyle::Popover;
}

std::filesystem::path ActivityViewController::filesRoot()
{
    if (filesRootSetting())
        return *filesRootSetting();
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

void ActivityViewController::setFilesRoot(std::optional<std::filesystem::path> root)
{
    filesRootSetting() = std::move(root);
}

namespace {

// The device's installed share extensions. Main thread only.
std::vector<ActivityViewController::ShareExtension>& shareExtensions()
{
    static std::vector<ActivityViewController::ShareExtension> extensions;
    return extensions;
}

// The pointer leads into the vector, so installing or uninstalling can leave it dangling; copy
// what is needed before running other code, as performActivity() does.
const ActivityViewController::ShareExtension* findShareExtension(const std::string& type)
{
    for (const auto& extension : shareExtensions()) {
        if (extension.type == type)
            return &extension;
    }
    return nullptr;
}

}

// Removing the type first keeps types unique and puts a replaced extension at the end of the
// order.
void ActivityViewController::installShareExtension(ShareExtension extension)
{
    uninstallShareExtension(extension.type);
    shareExtensions().push_back(std::move(extension));
}

void ActivityViewController::uninstallShareExtension(const std::string& type)
{
    std::erase_if(shareExtensions(), [&](const ShareExtension& extension) { return extension.type == type; });
}

std::vector<ActivityViewController::ShareExtension> ActivityViewController::installedShareExtensions()
{
    return shareExtensions();
}

// The order of the pushes is the order of the rows. A file brings every built-in activity and the
// extensions, an image just Save to Files, a text or a link just Copy; an image with a text gives
// Save to Files and Copy.
std::vector<std::string> ActivityViewController::availableActivityTypes() const
{
    auto has = [&](std::initializer_list<ActivityItem::Kind> kinds) {
        return std::any_of(m_items.begin(), m_items.end(), [&](const ActivityItem& item) {
            return std::find(kinds.begin(), kinds.end(), item.kind) != kinds.end();
        });
    };
    std::vector<std::string> types;
    if (has({ ActivityItem::Kind::FileURL, ActivityItem::Kind::Image }))
        types.push_back(ActivityType::SaveToFiles);
    if (has({ ActivityItem::Kind::FileURL, ActivityItem::Kind::Text, ActivityItem::Kind::URL }))
        types.push_back(ActivityType::CopyToPasteboard);
    if (has({ ActivityItem::Kind::FileURL })) {
        types.push_back(ActivityType::OpenWithDefaultApp);
        for (const auto& extension : shareExtensions())
            types.push_back(extension.type);
    }
    // Exclusion comes last, so it takes out extensions as well as built-in activities.
    std::erase_if(types, [&](const std::string& t) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), t) != excludedActivityTypes.end();
    });
    return types;
}

std::string ActivityViewController::activityTitle(const std::string& type)
{
    if (type == ActivityType::SaveToFiles)
        return SystemText::localized("Save to Files");
    if (type == ActivityType::CopyToPasteboard)
        return SystemText::localized("Copy");
    if (type == ActivityType::OpenWithDefaultApp)
        return SystemText::localized("Open with Default App");
    if (auto extension = findShareExtension(type))
        return extension->title;
    return type;
}

// Three activities give 56 + 3 * 52 + 8 = 220 points. The bottom safe area is left to
// layoutChildViews().
double ActivityViewController::panelHeight() const
{
    return kHeaderHeight + kRowHeight * double(availableActivityTypes().size()) + kBottomPadding;
}

void ActivityViewController::loadView()
{
    auto root = View::create(Screen::main().bounds());
    setView(root);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The closures hold the sheet weakly, since the sheet holds the views and a strong pointer
    // would make a cycle. Once the sheet has gone, a tap does nothing.
    auto self = [weak] { return std::static_pointer_cast<ActivityViewController>(weak.lock()); };
    if (!isPopover()) {
        m_dimming = View::create(root->bounds());
        m_dimming->setBackgroundColor(Color::black().withAlphaComponent(kDimmingAlpha));
        m_dimming->addGestureRecognizer(TapGestureRecognizer::create([self](GestureRecognizer&) {
            if (auto s = self())
                s->cancel();
        }));
        root->addSubview(m_dimming);
    }
    m_panel = View::create();
    m_panel->setBackgroundColor(SystemColor::secondarySystemBackground());
    if (!isPopover()) {
        m_panel->layer()->setCornerRadius(kPanelCornerRadius);
        m_panel->layer()->setMaskedCorners(RectCornerTopLeft | RectCornerTopRight);
        m_panel->setClipsToBounds(true);
    }
    root->addSubview(m_panel);

    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::systemFont(15, FontWeight::Semibold));
    // A file's name wins over other kinds: the text "Hello" and the file "/tmp/a.pdf" show "a.pdf"
    // in either order. Without files the first item with something to show names the sheet. From
    // two files on, the count replaces the name.
    size_t files = 0;
    std::string summary;
    for (const auto& item : m_items) {
        if (item.kind == ActivityItem::Kind::FileURL) {
            ++files;
            summary = safeName(item.string, "File");
        } else if (summary.empty()) {
            summary = item.kind == ActivityItem::Kind::Image ? "Image" : item.string;
        }
    }
    m_titleLabel->setText(files > 1 ? SystemText::formatted("%zu Files", files) : summary);
    m_panel->addSubview(m_titleLabel);
    m_closeButton = Button::buttonWithType(ButtonType::Close);
    m_closeButton->accessibilityLabel = "Close";
    m_closeButton->addAction(
        [self](Control&) {
            if (auto s = self())
                s->cancel();
        },
        ControlEventTouchUpInside);
    m_panel->addSubview(m_closeButton);

    for (const auto& type : availableActivityTypes()) {
        auto row = Button::buttonWithType(ButtonType::System);
        row->setTitle(activityTitle(type), ControlStateNormal);
        row->titleLabel()->setFont(Font::systemFont(17));
        row->contentHorizontalAlignment = ControlContentHorizontalAlignment::Left;
        row->setContentEdgeInsets({ 0, kSideInset, 0, kSideInset });
        row->accessibilityIdentifier = type;
        row->addAction(
            [self, type](Control&) {
                if (auto s = self())
                    s->performActivity(type);
            },
            ControlEventTouchUpInside);
        m_panel->addSubview(row);
        m_rows.push_back(row);
    }
    if (isPopover())
        preferredContentSize = { kPopoverWidth, panelHeight() };
}

void ActivityViewController::layoutChildViews()
{
    const auto& root = viewIfLoaded();
    if (!root || !m_panel)
        return;
    const Rect b = root->bounds();
    if (m_dimming)
        m_dimming->setFrame(b);
    if (isPopover()) {
        m_panel->setFrame(b);
    } else {
        const double h = panelHeight() + root->safeAreaInsets().bottom;
        m_panel->setFrame(Rect(0, b.height() - h, b.width(), h));
    }
    const double w = m_panel->bounds().width();
    // At a width of 320 the title runs from 20 to 256 and the close button from 270 to 300. max()
    // keeps a very narrow panel from giving a negative width.
    m_titleLabel->setFrame(Rect(kSideInset, 0, std::max(0.0, w - 2 * kSideInset - 44), kHeaderHeight));
    m_closeButton->setFrame(Rect(w - kSideInset - 30, (kHeaderHeight - 30) / 2, 30, 30));
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setFrame(Rect(0, kHeaderHeight + kRowHeight * double(i), w, kRowHeight));
}

// A type that is not offered, or a sheet that has already ended, is ignored without a report.
void ActivityViewController::performActivity(const std::string& type)
{
    const auto types = availableActivityTypes();
    if (m_finished || std::find(types.begin(), types.end(), type) == types.end())
        return;
    // m_finished stays unset here: the user may back out of the folder chooser and pick another
    // row, so saveToFiles() sets it when a folder is chosen.
    if (type == ActivityType::SaveToFiles) {
        saveToFiles();
        return;
    }
    // Set before the work starts, because the answers about opened files may come later and a
    // second tap must not start another activity.
    m_finished = true;
    if (type == ActivityType::OpenWithDefaultApp) {
        openWithDefaultApp();
        return;
    }
    if (auto extension = findShareExtension(type)) {
        // A copy: the action may install or remove extensions.
        auto action = extension->action;
        auto done = action ? action(m_items) : ErrorOr<void> {};
        finish(type, !done.isError(), done.isError() ? std::optional<Error>(done.error()) : std::nullopt);
        return;
    }
    // Copy is what is left, as the other offered types have returned above. Files are copied as
    // their paths, and images are passed over.
    std::vector<std::string> strings;
    for (const auto& item : m_items) {
        if (item.kind != ActivityItem::Kind::Image)
            strings.push_back(item.string);
    }
    Pasteboard::general().setStrings(std::move(strings));
    finish(type, true, std::nullopt);
}

void ActivityViewController::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    finish({}, false, std::nullopt);
}

// The tap itself takes the popover down, so this reports directly, where cancel() dismisses first
// through finish().
void ActivityViewController::didDismissByTapOutside()
{
    if (m_finished)
        return;
    m_finished = true;
    report({}, false, std::nullopt);
}

// Both callbacks hold the sheet weakly, since it holds the chooser by presenting it. The copying
// runs inside the pick callback, before the dismissal, so the outcome is known when finish() is
// called.
void ActivityViewController::saveToFiles()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto chooser = FolderChooserViewController::create(
        filesRoot(),
        [weak](const std::filesystem::path& folder) {
            auto self = std::static_pointer_cast<ActivityViewController>(weak.lock());
            if (!self || self->m_finished)
                return;
            self->m_finished = true;
            auto saved = saveItems(self->m_items, folder);
            if (saved.isError())
                self->finish(ActivityType::SaveToFiles, false, saved.error());
            else
                self->finish(ActivityType::SaveToFiles, true, std::nullopt);
        },
        [weak] {
            // Back to the sheet, which stays for another choice.
            if (auto self = weak.lock())
                self->dismissViewController(true);
        });
    auto nav = NavigationController::create(chooser);
    nav->modalPresentationStyle = Screen::main().traits().idiom == UserInterfaceIdiom::Pad
        ? ModalPresentationStyle::FormSheet
        : ModalPresentationStyle::FullScreen;
    presentViewController(nav, true);
}

// Starts every file and reports once, after the last answer: with three files, left goes 3, 2, 1,
// 0 and the answer that reaches 0 calls finish(). A failure does not stop the others, and the
// first error is the one reported.
void ActivityViewController::openWithDefaultApp()
{
    struct Pending {
        size_t left { 0 };
        std::optional<Error> error;
    };
    auto pending = std::make_shared<Pending>();
    std::vector<std::string> paths;
    for (const auto& item : m_items) {
        if (item.kind == ActivityItem::Kind::FileURL)
            paths.push_back(item.string);
    }
    // Set in full before the first open(), so that an answer arriving during the loop cannot bring
    // the count to 0 early. It starts above 0, as the activity is offered only when there is a
    // file.
    pending->left = paths.size();
    std::shared_ptr<ViewController> keep = shared_from_this();
    for (const auto& path : paths) {
        DefaultAppLauncher::open(path, [keep, pending](ErrorOr<void> result) {
            if (result.isError() && !pending->error)
                pending->error = result.error();
            if (--pending->left > 0)
                return;
            auto self = std::static_pointer_cast<ActivityViewController>(keep);
            self->finish(ActivityType::OpenWithDefaultApp, !pending->error, pending->error);
        });
    }
}

// The presenter is asked to dismiss, because the same call on the sheet takes down the folder
// chooser while that is showing, as the chooser's cancel callback uses it. Without a presenter the
// report goes out at once. keep holds the sheet until the report is made, even if the presenter
// has let go of it.
void ActivityViewController::finish(const std::string& type, bool completed, std::optional<Error> error)
{
    std::shared_ptr<ViewController> keep = shared_from_this();
    auto presenter = presentingViewController();
    if (!presenter) {
        report(type, completed, error);
        return;
    }
    presenter->dismissViewController(true, [keep, type, completed, error] {
        std::static_pointer_cast<ActivityViewController>(keep)->report(type, completed, error);
    });
}

void ActivityViewController::report(const std::string& type, bool completed, const std::optional<Error>& error)
{
    if (error)
        logLine("ui: " + activityTitle(type) + " failed: " + error->toString());
    if (completionWithItemsHandler) {
        // A copy, so the handler may clear or replace completionWithItemsHandler while it runs.
        auto handler = completionWithItemsHandler;
        handler(type, completed, {}, error);
    }
}

ErrorOr<std::vector<std::filesystem::path>> ActivityViewController::saveItems(const std::vector<ActivityItem>& items,
    const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return Error::fromErrno(ENOTDIR, folder.string());
    std::vector<std::filesystem::path> written;
    // Takes back the files already committed. Errors in removing them are ignored, so that the
    // first cause is what the caller gets.
    auto fail = [&](Error error) -> ErrorOr<std::vector<std::filesystem::path>> {
        for (const auto& path : written)
            std::filesystem::remove(path, ec);
        return error;
    };
    // The source comes before the new file, so an item that cannot be opened or encoded fails
    // before a name is sought for it. Texts, links and image items without an image are skipped,
    // so the result can be shorter than items. Two sources named "a.txt" end as "a.txt" and "a
    // 2.txt", since the first is committed before the second looks for a name.
    for (const auto& item : items) {
        std::vector<uint8_t> data;
        int source = -1;
        std::string name;
        if (item.kind == ActivityItem::Kind::FileURL) {
            source = ::open(item.string.c_str(), O_RDONLY | O_CLOEXEC);
            if (source < 0)
                return fail(Error::fromErrno(errno, item.string));
            name = safeName(item.string, "File");
        } else if (item.kind == ActivityItem::Kind::Image && item.imageValue) {
            auto png = item.imageValue->pngData();
            if (png.isError())
                return fail(png.releaseError());
            data = png.releaseValue();
            name = "Image.png";
        } else {
            continue;
        }
        auto staged = createStaged(folder, name);
        if (staged.isError()) {
            if (source >= 0)
                ::close(source);
            return fail(staged.releaseError());
        }
        auto& file = *staged.value();
        bool ok = true;
        int err = 0;
        if (source >= 0) {
            uint8_t buffer[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(source, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                // 0 is the end of the file and means success; below 0 is a failure. errno is saved
                // at once because the close() after the loop may change it.
                if (n <= 0) {
                    ok = n == 0;
                    err = errno;
                    break;
                }
                if (!writeAll(file.fd(), buffer, size_t(n))) {
                    ok = false;
                    err = errno;
                    break;
                }
            }
            ::close(source);
        } else {
            ok = writeAll(file.fd(), data.data(), data.size());
            err = errno;
        }
        if (!ok)
            return fail(Error::fromErrno(err, file.finalPath().string()));
        if (auto committed = file.commit(); committed.isError())
            return fail(committed.releaseError());
        // Recorded only once committed, so fail() removes just the names that this call has made.
        written.push_back(file.finalPath());
    }
    return written;
}

} // namespace tov
