#pragma once

// The feedback mail and the "Tell a friend" share sheet of the settings tab. The mail
// goes to the hub's feedback address with a subject of the product name, the language
// and the version, and a body with room for the user's text above the app, locale,
// device and system lines; it opens the mail composer full screen, or, without a mail
// account, the desktop's mail program through "mailto:". The result shows as a short
// tip over the screen below the composer. The share sheet offers a recommendation, the
// app's store link and its icon. One instance for the process (sharedInstance), which
// is also the composer's finish handler; main thread only.

#include "platform/graphics/Image.h"
#include "platform/services/MailComposer.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZKSendEmailManager : public std::enable_shared_from_this<ZKSendEmailManager> {
public:
    // How long the mail result stays on screen.
    static constexpr double kTipDuration = 2.0;

    static std::shared_ptr<ZKSendEmailManager> sharedInstance();
    // Forgets the shared instance, as a new process would (tests).
    static void resetSharedInstance();

    void sendBrimvaleAppFeedbackEmail();
    // "<name>(<language>)<short version>".
    std::string fadebackEmailSubject() const;
    // Six empty lines, then the app name, locale, device and system version lines.
    std::string feedbackEmailContent() const;
    // The hub's feedback name, else the bundle's display name, else its name.
    std::string appName() const;
    // An empty recipient leaves the composer's recipients empty.
    void sendEmailToWithSubjectBodyContent(const std::string& recipient, const std::string& subject, const std::string& body);
    // Whether the composer can send; when it cannot, "mailto:" is handed to the URL
    // opener (the desktop's mail program) and the answer is false.
    bool checkBrimvaleEmailBasement();
    // From the window root, following presented screens, navigation tops and selected
    // tabs.
    std::shared_ptr<tov::ViewController> topMostController() const;
    // The tip for the result, then the composer goes (in every case).
    void mailComposeControllerDidFinishWithResultError(tov::MailComposer& controller, tov::MailComposeResult result,
        const std::optional<tov::Error>& error);
    // A text HUD for 2 s on the screen below the top-most presented one.
    void showTipViewWithMessage(const std::string& message);

    // The share sheet with the four items, anchored at sourceView when given (tablets),
    // presented from the top-most screen; complete (may be empty) hears whether the
    // user completed an activity.
    void shareBrimvaleAppThroughSystemActivityViewFromSourceViewComplete(const std::shared_ptr<tov::View>& sourceView,
        std::function<void(bool completed)> complete);
    std::string shareContentTitle() const;
    std::string shareContentStr() const;
    // The store's web page of the app ("https://apps.apple.com/app/id<currentAppID>").
    std::string shareAppUrl() const;
    std::shared_ptr<tov::Image> shareAppImage() const;

    // The composer on screen, if any (tests).
    const std::shared_ptr<tov::MailComposer>& composer() const { return m_composer; }

private:
    ZKSendEmailManager() = default;

    // Main thread only.
    std::shared_ptr<tov::MailComposer> m_composer;
};
