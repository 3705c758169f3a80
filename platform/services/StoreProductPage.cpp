/*
 * Opens a pretend store page as a sheet prompt, after a delay that stands for loading. A request
 * passes through two states, m_loading until the delayed block runs and then m_presented while the
 * sheet is up, and a new request is refused during both. Closing goes through finish() for the
 * sheet's button or through dismiss() for code; both clear m_presented before didFinish runs, so
 * one page does not report its end twice. Offline the sheet still opens, but the completion gets
 * an error.
 */
#include "platform/services/StoreProductPage.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"

namespace tov {

namespace {

DeviceScopedInstance<StoreProductPage>& instances()
{
    static DeviceScopedInstance<StoreProductPage> holder;
    return holder;
}

Error storeError(StoreErrorCode code, const std::string& description)
{
    return Error::make(kStoreErrorDomain, static_cast<int64_t>(code), description);
}

// Store identifiers are decimal numbers that fit 64 bits.
constexpr size_t kMaximumIdentifierDigits = 19;

} // namespace

std::shared_ptr<StoreProductPage> StoreProductPage::shared()
{
    // Plain new inside a member's lambda, because std::make_shared could not reach the private
    // constructor.
    return instances().get([] { return std::shared_ptr<StoreProductPage>(new StoreProductPage); });
}

bool StoreProductPage::isValidIdentifier(const std::string& identifier)
{
    // The empty string needs its own test, since all_of holds for an empty range. Nineteen nines
    // are about 1.0e19, below the unsigned 64-bit limit of about 1.8e19; a twentieth digit could
    // pass it.
    if (identifier.empty() || identifier.size() > kMaximumIdentifierDigits)
        return false;
    return std::all_of(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StoreProductPage::cannotConnectText()
{
    return SystemText::localized("Cannot connect to the store.");
}

double StoreProductPage::latency()
{
    // A negative setting counts as no delay.
    return std::max(0.0, DeviceSettings::current()->number(kLatencyKey, 0.5));
}

void StoreProductPage::presentProduct(const std::string& identifier, StorePageKind kind, std::shared_ptr<ViewController> from, Completion presented)
{
    TOV_ASSERT_MAIN_THREAD("StoreProductPage::presentProduct");
    // Refusals are posted to the main queue, so the completion does not run inside presentProduct.
    // The posted block copies presented, as the reference held here ends with the call.
    auto fail = [&presented](Error error) {
        if (presented)
            DispatchQueue::main()->async([presented, error = std::move(error)] { presented(error); });
    };
    if (!isValidIdentifier(identifier))
        return fail(storeError(StoreErrorCode::InvalidIdentifier, "\"" + identifier + "\" is not a store identifier."));
    // Checked before m_identifier and m_kind are written, so a refused request leaves the current
    // page's values alone.
    if (m_loading || m_presented)
        return fail(storeError(StoreErrorCode::AlreadyPresented, "A store page is already on screen."));
    m_loading = true;
    m_identifier = identifier;
    m_kind = kind;
    std::weak_ptr<StoreProductPage> weakThis = weak_from_this();
    std::weak_ptr<ViewController> weakFrom = from;
    DispatchQueue::main()->after(latency(), [weakThis, weakFrom, hadScreen = from != nullptr, presented = std::move(presented)] {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        // Cleared ahead of the reports below, so after a failed presentation the completion can
        // ask for a page again at once.
        strongThis->m_loading = false;
        auto report = [&presented](std::optional<Error> error) {
            if (presented)
                presented(std::move(error));
        };
        // hadScreen tells a caller who passed no screen, which is allowed, from one whose screen
        // was destroyed during the delay, which is an error.
        auto from = weakFrom.lock();
        if (hadScreen && !from)
            return report(storeError(StoreErrorCode::Presentation, "The screen to show the store page on has gone."));
        // Offline the page still opens, as the store's does, and says why it is empty:
        // a tap that shows nothing at all leaves the user guessing.
        const bool offline = Reachability::deviceStatus() == NetworkReachability::NotReachable;
        PromptRequest request;
        request.kind = PromptRequest::Kind::Sheet;
        request.service = kServiceName;
        request.title = SystemText::localized("App Store");
        if (offline)
            request.message = cannotConnectText();
        else if (strongThis->m_kind == StorePageKind::WriteReview)
            request.message = SystemText::formatted("Write a review of app %@", strongThis->m_identifier);
        else
            request.message = SystemText::formatted("App %@", strongThis->m_identifier);
        request.buttons = { { SystemText::localized("Done"), PromptButton::Style::Cancel } };
        // Set before presenting, because finish() ignores a button answer while m_presented is
        // empty; a failed presentation takes it back.
        strongThis->m_presented = request;
        auto shown = PromptPresenter::presentWith(strongThis->m_presenter, request, from, [weakThis](size_t) {
            if (auto strongThis = weakThis.lock())
                strongThis->finish();
        });
        if (shown.isError()) {
            strongThis->m_presented.reset();
            return report(storeError(StoreErrorCode::Presentation, "The store page could not be shown: " + shown.error().localizedDescription()));
        }
        // Here the error comes with a sheet on screen, so a caller must not read it as "nothing
        // was shown".
        if (offline)
            return report(storeError(StoreErrorCode::Network, cannotConnectText()));
        report(std::nullopt);
    });
}

void StoreProductPage::dismiss()
{
    TOV_ASSERT_MAIN_THREAD("StoreProductPage::dismiss");
    // A page still loading has no m_presented yet, so this does not stop it from opening.
    if (!m_presented)
        return;
    auto presenter = m_presenter ? m_presenter : PromptPresenter::defaultPresenter();
    if (presenter)
        presenter->dismiss(*m_presented);
    std::weak_ptr<StoreProductPage> weakThis = weak_from_this();
    // Reset now rather than in the block: isPresented() is false as soon as this returns, and a
    // late button answer finds nothing to finish.
    m_presented.reset();
    DispatchQueue::main()->async([weakThis] {
        if (auto strongThis = weakThis.lock()) {
            if (strongThis->didFinish)
                strongThis->didFinish();
        }
    });
}

void StoreProductPage::finish()
{
    if (!m_presented)
        return;
    m_presented.reset();
    // Copied first: the handler may replace itself.
    auto handler = didFinish;
    if (handler)
        handler();
}

} // namespace tov
