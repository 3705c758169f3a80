/*
 * Composes the feedback mail and the share sheet from the hub's settings and the bundle's values,
 * and presents each from the top-most screen. A mail goes through the account check, then a
 * composer kept in m_composer, until the finish handler shows a tip and lets the composer go. The
 * share path keeps nothing in the manager: the sheet carries its own completion. Both paths find
 * their presenter with topMostController, while the tip looks for the screen one step below it.
 */
#include "settings/screens/ZKSendEmailManager.h"

#include "frame/base/ZKDeviceHardware.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/URLOpener.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Toast.h"

namespace {

std::shared_ptr<ZKSendEmailManager> s_shared;

std::string text(const char* key, const char* english)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, english);
}

}

std::shared_ptr<ZKSendEmailManager> ZKSendEmailManager::sharedInstance()
{
    TOV_ASSERT_MAIN_THREAD("ZKSendEmailManager::sharedInstance");
    // Made on first use. The constructor is private, so std::make_shared cannot reach it, and the
    // object has to live in a shared_ptr for weak_from_this to work in the mail path.
    if (!s_shared)
        s_shared = std::shared_ptr<ZKSendEmailManager>(new ZKSendEmailManager());
    return s_shared;
}

void ZKSendEmailManager::resetSharedInstance()
{
    // If this was the last owner, a composer still held goes too, and a finish handler that runs
    // later finds the weak pointer expired and does nothing.
    s_shared.reset();
}

std::string ZKSendEmailManager::appName() const
{
    const std::string configured = ZKSettingsConfig::shareInstance()->fadebackAppName;
    if (!configured.empty())
        return configured;
    auto bundle = tov::Bundle::main();
    // A display name that is present but empty is passed over as well. If the bundle has no name
    // either, the result is an empty string.
    if (auto display = bundle->infoValue(tov::Bundle::kDisplayNameKey); display && !display->empty())
        return *display;
    return bundle->infoValue(tov::Bundle::kNameKey).value_or("");
}

std::string ZKSendEmailManager::fadebackEmailSubject() const
{
    const std::string version = tov::Bundle::main()->infoValue(tov::Bundle::kShortVersionKey).value_or("");
    // A name of "Demo", language "en" and version "2.1" give "Demo(en)2.1". Without a version the
    // subject ends at the bracket.
    return appName() + "(" + tov::Locale::current().languageCode() + ")" + version;
}

std::string ZKSendEmailManager::feedbackEmailContent() const
{
    std::string body = "\n\n\n\n\n\n";
    body += "AppName:" + appName() + "\n";
    body += "OSLocale:" + tov::Locale::current().languageCode() + "\n";
    body += "Device:" + ZKDeviceHardware::modelName() + "\n";
    body += "OSVersion:" + tov::Device::current().systemVersion + "\n";
    return body;
}

void ZKSendEmailManager::sendBrimvaleAppFeedbackEmail()
{
    sendEmailToWithSubjectBodyContent(ZKSettingsConfig::shareInstance()->fadebackEmail, fadebackEmailSubject(),
        feedbackEmailContent());
}

bool ZKSendEmailManager::checkBrimvaleEmailBasement()
{
    // The composer always exists here; only a missing mail account sends the user to
    // the desktop's mail program.
    if (tov::MailComposer::canSendMail())
        return true;
    // The bare scheme carries no address, subject or body, so the text the caller prepared does
    // not reach that program.
    tov::URLOpener::shared()->openURL("mailto:", nullptr);
    return false;
}

void ZKSendEmailManager::sendEmailToWithSubjectBodyContent(const std::string& recipient, const std::string& subject,
    const std::string& body)
{
    TOV_ASSERT_MAIN_THREAD("ZKSendEmailManager::sendEmailToWithSubjectBodyContent");
    if (!checkBrimvaleEmailBasement())
        return;
    auto composer = tov::MailComposer::create();
    // The manager holds the composer and the composer holds this handler, so a strong capture
    // would tie the two in a cycle for as long as m_composer is set.
    std::weak_ptr<ZKSendEmailManager> weak = weak_from_this();
    composer->setFinishHandler([weak](tov::MailComposer& controller, tov::MailComposeResult result, std::optional<tov::Error> error) {
        if (auto self = weak.lock())
            self->mailComposeControllerDidFinishWithResultError(controller, result, error);
    });
    composer->setSubject(subject);
    if (!recipient.empty())
        composer->setToRecipients({ recipient });
    composer->setMessageBody(body);
    // Kept before presenting, so that the composer has an owner beyond this call. A second mail
    // replaces the one held here.
    m_composer = composer;
    composer->present(topMostController());
}

std::shared_ptr<tov::ViewController> ZKSendEmailManager::topMostController() const
{
    auto current = ZKWindowRoot::rootViewController();
    // Each pass goes one level deeper, and a presented screen wins over the container's own
    // content. With a tab bar as root, the path may run from the tabs to the selected navigation
    // controller, to its top screen, and to a sheet presented there. An empty navigation
    // controller or a tab bar with no selection ends the walk and is itself returned. The result
    // is null only when there is no root.
    while (current) {
        if (auto presented = current->presentedViewController()) {
            current = presented;
        } else if (auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(current); navigation && navigation->topViewController()) {
            current = navigation->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<tov::TabBarController>(current); tabs && tabs->selectedViewController()) {
            current = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return current;
}

void ZKSendEmailManager::mailComposeControllerDidFinishWithResultError(tov::MailComposer&, tov::MailComposeResult result,
    const std::optional<tov::Error>&)
{
    // Any other result, such as a cancelled mail, shows no tip but still releases the composer
    // below. The error's details are not shown.
    if (result == tov::MailComposeResult::Sent)
        showTipViewWithMessage(text("send email successful", "Email sent successfully"));
    else if (result == tov::MailComposeResult::Failed)
        showTipViewWithMessage(text("send email failed", "Failed to send Email"));
    // The composer's screen belongs to the prompt presenter, which has taken it down
    // with the answer; letting go of the composer ends it.
    m_composer.reset();
}

void ZKSendEmailManager::showTipViewWithMessage(const std::string& message)
{
    // The screen that presents the top-most presented one (the root when nothing is
    // presented): while the composer is still up, the one below it, so the tip stays
    // once the composer has gone.
    auto root = ZKWindowRoot::rootViewController();
    if (!root)
        return;
    auto below = root;
    // If the root presents A and A presents B, the loop stops at B with below set to A. If the
    // root presents only A, the loop body never runs and below stays the root.
    for (auto top = root->presentedViewController(); top && top->presentedViewController(); top = top->presentedViewController())
        below = top;
    tov::Toast::show(below->view(), message, kTipDuration);
}

std::string ZKSendEmailManager::shareContentTitle() const
{
    return text("Share a useful app", "Share a useful app");
}

std::string ZKSendEmailManager::shareContentStr() const
{
    auto hub = ZKSettingsConfig::shareInstance();
    std::string name = hub->appStoreTrackName();
    // The store's track name is preferred, and the hub's application name fills in when it is
    // empty. The mail's appName follows a different order, so the two names may differ.
    if (name.empty())
        name = hub->applicationName();
    return shareContentTitle() + ", " + name;
}

std::string ZKSendEmailManager::shareAppUrl() const
{
    return "https://apps.apple.com/app/id" + ZKSettingsConfig::shareInstance()->currentAppID();
}

std::shared_ptr<tov::Image> ZKSendEmailManager::shareAppImage() const
{
    return tov::ImageResources::named("Icon-180");
}

void ZKSendEmailManager::shareBrimvaleAppThroughSystemActivityViewFromSourceViewComplete(const std::shared_ptr<tov::View>& sourceView,
    std::function<void(bool completed)> complete)
{
    TOV_ASSERT_MAIN_THREAD("ZKSendEmailManager::shareBrimvaleAppThroughSystemActivityViewFromSourceViewComplete");
    std::vector<tov::ActivityItem> items { tov::ActivityItem::text(shareContentTitle()), tov::ActivityItem::text(shareContentStr()),
        tov::ActivityItem::url(shareAppUrl()) };
    // Without an icon the sheet goes out with the two texts and the link only.
    if (auto icon = shareAppImage())
        items.push_back(tov::ActivityItem::image(icon));
    auto sheet = tov::ActivityViewController::create(std::move(items));
    sheet->excludedActivityTypes = { tov::ActivityType::Print, tov::ActivityType::CopyToPasteboard, tov::ActivityType::AssignToContact,
        tov::ActivityType::SaveToCameraRoll, tov::ActivityType::OpenInIBooks, tov::ActivityType::AddToReadingList };
    // A phone shows the sheet from the bottom edge: only a popover has an anchor.
    if (auto popover = sheet->popoverPresentationController(); popover && sourceView) {
        popover->setSourceView(sourceView);
        // The rectangle is in sourceView's own coordinates, so its bounds make the popover point
        // at the whole view.
        popover->sourceRect = sourceView->bounds();
    }
    sheet->completionWithItemsHandler = [complete = std::move(complete)](const std::string&, bool completed,
                                            const std::vector<tov::ActivityItem>&, const std::optional<tov::Error>&) {
        // Calling an empty std::function throws, and callers may pass one, so it is tested first.
        if (complete)
            complete(completed);
    };
    // With no root screen the sheet is not presented, and complete is not called.
    if (auto from = topMostController())
        from->presentViewController(sheet, true);
}
