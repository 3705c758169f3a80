#pragma once

// The system settings' page for one app's photo access, as this device offers it:
// it shows the app's current access (none, limited, full) and lets the user grant
// full access or take access away, which the photo library applies at once and
// tells its observers of (so a screen polling the access sees the change). Done
// closes the page. Main thread only; the presenter holds the page.

#include "platform/photos/PhotosTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace tov {

class PhotoAccessSettingsViewController : public ViewController {
public:
    static std::shared_ptr<PhotoAccessSettingsViewController> create(std::string appName);
    std::string className() const override { return "PhotoAccessSettingsViewController"; }

    // The access the page shows (the read-write level of the shared library).
    AuthorizationStatus currentStatus() const;
    // What the buttons do. False (with a console line) when the library refuses.
    bool allowFullAccess();
    bool allowNone();
    void doneButtonClick();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    explicit PhotoAccessSettingsViewController(std::string appName);
    bool apply(AuthorizationStatus status);
    void fullAccessTapped();
    void noneTapped();
    void showState();
    std::shared_ptr<Button> makeButton(const std::string& title, const std::string& identifier, void (PhotoAccessSettingsViewController::*action)());

    // Main thread only.
    std::string m_appName;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_statusLabel;
    std::shared_ptr<Button> m_fullButton;
    std::shared_ptr<Button> m_noneButton;
    std::shared_ptr<Button> m_doneButton;
};

} // namespace tov
