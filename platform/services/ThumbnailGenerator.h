#pragma once

// Stand-in for the system's thumbnail service: makes small pictures of files by their
// content. Pictures (JPEG, PNG, GIF, HEIC) are fitted into the request's size x scale
// pixels (never enlarged, upright, the first frame of an animation); videos give
// their first picture, upright (the media layer's image generator); PDFs their first
// page on white. Other files, and files that do not decode, give an error.
// For each kind asked for, in the order icon, low quality, thumbnail: the thumbnail
// is the fitted picture; the low-quality one the same at one pixel per point; the
// icon the thumbnail on a white card with a thin outline, as file icons are drawn
// from content.
// The update handler runs on a background queue, once for each representation made
// (so at least once) or once with an error (ThumbnailErrorCode) when none can be made.
// After cancelRequest returns it is never called for that request; a handler may
// cancel its own request. Handlers must not wait for the main thread (cancelling from
// main waits while a handler of that request runs).
// Thread-safe. The shared generator can be replaced (tests give the library's queues
// one that answers twice or never) and requests keep their generator alive.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/services/ThumbnailRepresentation.h"
#include "platform/services/ThumbnailRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

inline constexpr const char* kThumbnailErrorDomain = "TovThumbnailErrorDomain";
// Numbered as the platform numbers them.
enum class ThumbnailErrorCode : int64_t {
    GenerationFailed = 0,
    RequestInvalid = 4,
};

class ThumbnailGenerator : public std::enable_shared_from_this<ThumbnailGenerator> {
public:
    // representation is null exactly when error is set; type is the kind made, or for
    // an error the best kind asked for.
    using UpdateHandler = std::function<void(std::shared_ptr<ThumbnailRepresentation> representation,
        ThumbnailRepresentationType type, std::optional<Error> error)>;

    // Requests run on queue (default: the default-priority global queue).
    static std::shared_ptr<ThumbnailGenerator> create(std::shared_ptr<DispatchQueue> queue = nullptr);
    virtual ~ThumbnailGenerator() = default;

    // The process's generator; setSharedGenerator(nullptr) brings the stock one back.
    static std::shared_ptr<ThumbnailGenerator> sharedGenerator();
    static void setSharedGenerator(std::shared_ptr<ThumbnailGenerator> generator);

    virtual void generateRepresentationsForRequest(std::shared_ptr<ThumbnailRequest> request, UpdateHandler handler);
    virtual void cancelRequest(const std::shared_ptr<ThumbnailRequest>& request);

    // The pictures a request gets, made synchronously on the calling thread.
    static ErrorOr<std::vector<ThumbnailRepresentation>> makeRepresentations(const ThumbnailRequest& request);

protected:
    explicit ThumbnailGenerator(std::shared_ptr<DispatchQueue> queue);
    // Calls handler unless the request was cancelled; false when it was. For
    // generators that answer in their own way.
    static bool deliver(ThumbnailRequest& request, const UpdateHandler& handler, std::shared_ptr<ThumbnailRepresentation> representation,
        ThumbnailRepresentationType type, std::optional<Error> error);

private:
    void run(const std::shared_ptr<ThumbnailRequest>& request, const UpdateHandler& handler);

    const std::shared_ptr<DispatchQueue> m_queue;
};

} // namespace tov
