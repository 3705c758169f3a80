/*
 * Shows an app's photo access and lets the user change it. The page keeps no copy of the access:
 * showState() asks the photo library each time it fills in the label and enables the buttons. A
 * tap goes through a weak callback to its handler, then to apply(), which changes the library and
 * refreshes the page. The views are made in loadView() and placed in viewDidLayoutSubviews().
 */
#include "platform/services/PhotoAccessSettingsViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SystemText.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

namespace tov {

namespace {

constexpr double kMargin = 20;
constexpr double kRowHeight = 44;

std::string describe(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::Authorized:
        return SystemText::localized("Full Access");
    case AuthorizationStatus::Limited:
        return SystemText::localized("Limited Access");
    case AuthorizationStatus::NotDetermined:
        return SystemText::localized("Ask Next Time");
    // Restricted and denied read the same to the user, so both fall out of the switch to "None".
    case AuthorizationStatus::Restricted:
    case AuthorizationStatus::Denied:
        break;
    }
    return SystemText::localized("None");
}

}

std::shared_ptr<PhotoAccessSettingsViewController> PhotoAccessSettingsViewController::create(std::string appName)
{
    return std::shared_ptr<PhotoAccessSettingsViewController>(new PhotoAccessSettingsViewController(std::move(appName)));
}

PhotoAccessSettingsViewController::PhotoAccessSettingsViewController(std::string appName)
    : m_appName(std::move(appName))
{
    // Buttons are not made here: weak_from_this() is still empty while the constructor runs, so
    // their actions would do nothing.
    setTitle(SystemText::localized("Photos"));
}

AuthorizationStatus PhotoAccessSettingsViewController::currentStatus() const
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    // A device without a library counts as denied, so the page can still be shown.
    return library ? library->authorizationStatusForAccessLevel(AccessLevel::ReadWrite) : AuthorizationStatus::Denied;
}

// Builds a system button whose tap calls the given member function. Call it once a shared_ptr owns
// the controller.
std::shared_ptr<Button> PhotoAccessSettingsViewController::makeButton(const std::string& title, const std::string& identifier,
    void (PhotoAccessSettingsViewController::*action)())
{
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle(title, ControlStateNormal);
    button->titleLabel()->setFont(Font::systemFont(17));
    button->accessibilityIdentifier = identifier;
    // The controller holds the button and the button holds the action; a strong pointer here would
    // close a cycle and keep the page alive forever.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addAction(
        [weak, action](Control&) {
            // The cast of an expired pointer gives null, so a tap after the page is gone does
            // nothing.
            if (auto self = std::static_pointer_cast<PhotoAccessSettingsViewController>(weak.lock()))
                ((*self).*action)();
        },
        ControlEventTouchUpInside);
    return button;
}

void PhotoAccessSettingsViewController::loadView()
{
    auto root = View::create(Screen::main().bounds());
    root->setBackgroundColor(SystemColor::secondarySystemBackground());
    root->accessibilityIdentifier = "settings.photos";
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::boldSystemFont(20));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    // C2 B7 is the UTF-8 middle dot that separates the app's name from "Photos". Without an app
    // name the title is "Photos" alone.
    m_titleLabel->setText(m_appName.empty() ? SystemText::localized("Photos") : m_appName + " \xC2\xB7 " + SystemText::localized("Photos"));
    root->addSubview(m_titleLabel);
    m_statusLabel = Label::create();
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->accessibilityIdentifier = "settings.photos.status";
    root->addSubview(m_statusLabel);
    m_fullButton = makeButton(SystemText::localized("Allow Full Access"), "settings.photos.full", &PhotoAccessSettingsViewController::fullAccessTapped);
    m_noneButton = makeButton(SystemText::localized("None"), "settings.photos.none", &PhotoAccessSettingsViewController::noneTapped);
    m_doneButton = makeButton(SystemText::localized("Done"), "settings.photos.done", &PhotoAccessSettingsViewController::doneButtonClick);
    root->addSubview(m_fullButton);
    root->addSubview(m_noneButton);
    root->addSubview(m_doneButton);
    setView(root);
    // The label and both access buttons must exist by now, because showState() checks for the
    // label and then uses all three.
    showState();
}

void PhotoAccessSettingsViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Access may have changed between loading and appearing, so it is read again.
    showState();
}

void PhotoAccessSettingsViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const auto& root = viewIfLoaded();
    const Rect b = root->bounds();
    const double width = b.width() - 2 * kMargin;
    // Rows stack downward from the safe area. With a top inset of 50, Done sits at 50, the title
    // at 114, the status at 158, the full access button at 222 and "None" at 266.
    double y = root->safeAreaInsets().top;
    // Right-aligned with half a margin: on a width of 400 the button spans 310 to 390.
    m_doneButton->setFrame({ b.width() - 80 - kMargin / 2, y, 80, kRowHeight });
    y += kRowHeight + kMargin;
    m_titleLabel->setFrame({ kMargin, y, width, kRowHeight });
    y += kRowHeight;
    m_statusLabel->setFrame({ kMargin, y, width, kRowHeight });
    y += kRowHeight + kMargin;
    m_fullButton->setFrame({ kMargin, y, width, kRowHeight });
    y += kRowHeight;
    m_noneButton->setFrame({ kMargin, y, width, kRowHeight });
}

void PhotoAccessSettingsViewController::showState()
{
    // allowFullAccess() and allowNone() are public and may run before the view is loaded; there is
    // nothing to update then.
    if (!m_statusLabel)
        return;
    const auto status = currentStatus();
    m_statusLabel->setText(SystemText::formatted("Access: %@", describe(status)));
    // The button for the access already in force is disabled. With limited access both stay
    // enabled, so the user can go either way.
    m_fullButton->setEnabled(status != AuthorizationStatus::Authorized);
    m_noneButton->setEnabled(status != AuthorizationStatus::Denied);
}

// Returns true when the library accepted the change. A missing library or a refusal is logged and
// gives false.
bool PhotoAccessSettingsViewController::apply(AuthorizationStatus status)
{
    auto library = PhotoLibrary::sharedPhotoLibrary();
    if (!library) {
        logLine("Photo access settings: there is no photo library on this device.");
        return false;
    }
    auto result = library->setAuthorization(status);
    // Refreshed before the result is examined, so after a refusal the page still shows what the
    // library really holds.
    showState();
    if (result.isError()) {
        logLine("Photo access settings: " + result.error().toString());
        return false;
    }
    return true;
}

bool PhotoAccessSettingsViewController::allowFullAccess() { return apply(AuthorizationStatus::Authorized); }

bool PhotoAccessSettingsViewController::allowNone() { return apply(AuthorizationStatus::Denied); }

// makeButton() takes member functions that return void, so the tap handlers wrap the bool versions
// and drop the result, which apply() has already logged if it failed.
void PhotoAccessSettingsViewController::fullAccessTapped() { allowFullAccess(); }

void PhotoAccessSettingsViewController::noneTapped() { allowNone(); }

void PhotoAccessSettingsViewController::doneButtonClick() { dismissViewController(true); }

} // namespace tov
