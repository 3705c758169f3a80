/*
 * Words the deletion question from the records and blocks the calling thread until the prompt
 * answers. request picks the text by media type, count and whether the assets already carry a
 * deletion date. ask posts that request to the main queue and waits on a future that the prompt's
 * handler fulfils. A refusal and a missing prompt give the same UserCancelled error.
 */
#include "platform/photos/internal/DeletionConfirmation.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemText.h"
#include "platform/photos/PhotosTypes.h"

#include <future>
#include <mutex>

namespace tov::photos {

namespace {

// It names the app and how many photos, videos or items (a mix) are to go.
std::string deletionQuestion(const std::string& applicationName, const std::vector<AssetRecord>& records)
{
    // Both flags start true and one record of another type clears them, so two photos and a video
    // are asked about as 3 items. An asset of unknown type clears both.
    bool allImages = true;
    bool allVideos = true;
    for (const auto& record : records) {
        allImages = allImages && record.mediaType == AssetMediaType::Image;
        allVideos = allVideos && record.mediaType == AssetMediaType::Video;
    }
    const auto count = static_cast<int64_t>(records.size());
    if (count == 1) {
        if (allImages)
            return SystemText::formatted("Allow \u201C%@\u201D to delete this photo?", applicationName);
        if (allVideos)
            return SystemText::formatted("Allow \u201C%@\u201D to delete this video?", applicationName);
        return SystemText::formatted("Allow \u201C%@\u201D to delete this item?", applicationName);
    }
    if (allImages)
        return SystemText::formatted("Allow \u201C%@\u201D to delete %ld photos?", applicationName, count);
    if (allVideos)
        return SystemText::formatted("Allow \u201C%@\u201D to delete %ld videos?", applicationName, count);
    return SystemText::formatted("Allow \u201C%@\u201D to delete %ld items?", applicationName, count);
}

} // namespace

ConfirmationRequest DeletionConfirmation::request(const std::string& applicationName, const std::vector<AssetRecord>& records)
{
    // One asset without a deletion date is enough to choose the Recently Deleted wording, even
    // when the others already have one.
    bool permanently = true;
    for (const auto& record : records)
        permanently = permanently && record.deletedDate.has_value();
    ConfirmationRequest request;
    request.title = deletionQuestion(applicationName, records);
    if (permanently)
        request.message = SystemText::localized("This cannot be undone.");
    else if (records.size() == 1)
        request.message = SystemText::localized("It will be moved to Recently Deleted.");
    else
        request.message = SystemText::localized("They will be moved to Recently Deleted.");
    request.confirmButtonTitle = SystemText::localized("Delete");
    request.cancelButtonTitle = SystemText::localized("Don\u2019t Allow");
    for (const auto& record : records)
        request.assetIdentifiers.push_back(record.localIdentifier);
    return request;
}

ErrorOr<void> DeletionConfirmation::ask(const std::shared_ptr<ConfirmationPrompt>& prompt, const std::string& applicationName,
    const std::vector<AssetRecord>& records)
{
    // Nothing to delete counts as allowed, and no question is shown. Without this return, request
    // would word an empty list as a permanent deletion of 0 photos.
    if (records.empty())
        return {};
    Error refused = Error::make(kPhotosErrorDomain, PhotosErrorCode::UserCancelled, "The user did not allow the deletion.");
    if (!prompt) {
        logLine("PhotoLibrary: no confirmation prompt is set; deletion refused");
        return refused;
    }
    auto answered = std::make_shared<std::promise<bool>>();
    auto once = std::make_shared<std::once_flag>();
    auto answer = answered->get_future();
    DispatchQueue::main()->async([prompt, request = request(applicationName, records), answered, once] {
        prompt->confirm(request, [answered, once](bool confirmed) {
            // A promise throws if its value is set twice, so only the handler's first answer
            // counts. Promise and flag are shared because the handler may be kept after this
            // function returns.
            std::call_once(*once, [&] { answered->set_value(confirmed); });
        });
    });
    // Waits with no time limit: the main queue must be running and the prompt must call its
    // handler, even when the user dismisses the question.
    if (!answer.get())
        return refused;
    return {};
}

} // namespace tov::photos
