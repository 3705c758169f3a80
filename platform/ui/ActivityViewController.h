#pragma once

// The share sheet: offers what this platform can really do with its items, less the
// excluded activity types. "Save to Files" (for files and images) copies them into a
// folder chosen in a folder chooser, each under a new name (a taken name gets " 2",
// " 3"... before its extension), all or none; "Copy" puts the paths, texts and links
// on the general pasteboard; "Open with Default App" (for files) hands each file to
// the desktop's default application. It is presented as a popover on every device,
// as the phone platform does: on a tablet it points where the caller anchors it (a
// tap outside cancels); in a compact-width window (a phone) the popover adapts to a
// panel at the bottom over a dim (a tap on the dim cancels) and an anchor goes unused. Once it has gone, the completion hears the activity
// type (empty when cancelled), whether it completed, the returned items (none here)
// and the error, if any. Main thread only; the presenter holds it.

#include "platform/foundation/Error.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/ui/ActivityItem.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class ActivityViewController : public ViewController {
public:
    using CompletionWithItemsHandler = std::function<void(const std::string& activityType, bool completed,
        const std::vector<ActivityItem>& returnedItems, const std::optional<Error>& error)>;

    static std::shared_ptr<ActivityViewController> create(std::vector<ActivityItem> items);
    std::string className() const override { return "ActivityViewController"; }
    bool isActivityViewController() const override { return true; }

    static inline constexpr const char* kErrorDomain = "ActivityErrorDomain";

    // A share extension installed on the device: offered in every sheet that holds
    // files, after the built-in activities, under its title. Its action runs on the
    // main thread with the sheet's items when chosen; an error reports the activity as
    // not completed. Installing a type again replaces the earlier one.
    struct ShareExtension {
        std::string type;
        std::string title;
        std::function<ErrorOr<void>(const std::vector<ActivityItem>& items)> action;
    };
    static void installShareExtension(ShareExtension extension);
    static void uninstallShareExtension(const std::string& type);
    static std::vector<ShareExtension> installedShareExtensions();

    const std::vector<ActivityItem>& activityItems() const { return m_items; }
    std::vector<std::string> excludedActivityTypes;
    CompletionWithItemsHandler completionWithItemsHandler;

    // The activities offered, in the order shown.
    std::vector<std::string> availableActivityTypes() const;
    static std::string activityTitle(const std::string& type);
    // What a tap on the activity's row does (tests pick activities this way too).
    void performActivity(const std::string& type);
    // What the close button and a tap outside do.
    void cancel();

    // Where the folder chooser of "Save to Files" starts: the user's home folder
    // unless set (tests set a folder of their own).
    static std::filesystem::path filesRoot();
    static void setFilesRoot(std::optional<std::filesystem::path> root);
    // Copies the file and image items into the folder under new names; on failure
    // removes what it wrote. Returns the written paths.
    static ErrorOr<std::vector<std::filesystem::path>> saveItems(const std::vector<ActivityItem>& items,
        const std::filesystem::path& folder);

    void loadView() override;

protected:
    ActivityViewController() = default;
    void layoutChildViews() override;
    void didDismissByTapOutside() override;
    std::shared_ptr<PresentationController> makePresentationController() override;

private:
    // Whether it shows as a popover (rather than as the bottom panel) when presented now.
    bool isPopover();
    void saveToFiles();
    void openWithDefaultApp();
    // Dismisses the sheet (and what it presents), then reports.
    void finish(const std::string& type, bool completed, std::optional<Error> error);
    void report(const std::string& type, bool completed, const std::optional<Error>& error);
    double panelHeight() const;

    std::vector<ActivityItem> m_items;
    bool m_finished { false };
    std::shared_ptr<View> m_dimming;
    std::shared_ptr<View> m_panel;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_closeButton;
    std::vector<std::shared_ptr<Button>> m_rows;
};

} // namespace tov
