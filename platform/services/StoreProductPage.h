#pragma once

// Stand-in for the store's in-app product page: present an app's page (or its review
// page) by its numeric store identifier, close it with the page's Done button or by
// code, and hear when it has finished. Nothing is fetched: the page's load takes the
// device settings' store_latency (seconds, default 0.5) and fails for an identifier
// that is not a number, as the real store does. Offline the page opens all the same
// and shows the store's own message (cannotConnectText()), while the load reports the
// network error. The page is shown through a PromptPresenter (its only button, "Done",
// closes it), in the system's language.
// Main thread only; one instance per device. Callbacks run on the main loop, never
// inside the call that caused them; didFinish may present again.

#include "platform/foundation/Error.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class ViewController;

inline constexpr const char* kStoreErrorDomain = "TOVStoreErrorDomain";
enum class StoreErrorCode {
    InvalidIdentifier = 1,
    Network = 2,
    AlreadyPresented = 3,
    Presentation = 4,
};

enum class StorePageKind {
    Product,
    WriteReview,
};

class StoreProductPage : public std::enable_shared_from_this<StoreProductPage> {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    static constexpr const char* kServiceName = "store";
    static constexpr const char* kLatencyKey = "store_latency";

    static std::shared_ptr<StoreProductPage> shared();

    // Loads the page and shows it over from (null: the presenter's top-most screen);
    // presented gets nullopt once it is on screen, or the error. A null completion is
    // allowed.
    void presentProduct(const std::string& identifier, StorePageKind kind, std::shared_ptr<ViewController> from, Completion presented);
    // Closes the page on screen (didFinish runs); nothing when none is.
    void dismiss();

    bool isPresented() const { return m_presented.has_value(); }
    // The identifier and kind of the page on screen or loading.
    const std::string& currentIdentifier() const { return m_identifier; }
    StorePageKind currentKind() const { return m_kind; }

    // Runs when a page closes, by Done or by dismiss().
    std::function<void()> didFinish;

    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }
    static bool isValidIdentifier(const std::string& identifier);
    // What the store's pages say when the store cannot be reached, in the system's language.
    static std::string cannotConnectText();
    static double latency();

private:
    StoreProductPage() = default;
    void finish();

    // Main thread only.
    std::shared_ptr<PromptPresenter> m_presenter;
    bool m_loading { false };
    std::optional<PromptRequest> m_presented;
    std::string m_identifier;
    StorePageKind m_kind { StorePageKind::Product };
};

} // namespace tov
