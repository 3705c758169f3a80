/*
 * Turns a file into small pictures, choosing the method by what the sniffer finds in its content.
 * A request goes from generateRepresentationsForRequest to run() on the generator's queue, which
 * has makeRepresentations build the whole set and then passes the results one by one through
 * deliver(). One fitted picture is made per request, and the icon and low-quality kinds are
 * derived from it. Cancelling and delivering share the request's delivery mutex, while a separate
 * mutex guards the shared generator.
 */
#include "platform/services/ThumbnailGenerator.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/services/FileContentSniffer.h"
#include "platform/services/PDFDocument.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tov {

namespace {

Error thumbnailError(ThumbnailErrorCode code, const std::string& description, std::optional<Error> underlying = std::nullopt)
{
    Error error = Error::make(kThumbnailErrorDomain, static_cast<int64_t>(code), description);
    // The cause is kept beside the general description, so a caller can still see why the decoder
    // or renderer failed.
    if (underlying)
        error.underlying = std::make_shared<const Error>(std::move(*underlying));
    return error;
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by sharedMutex().
std::shared_ptr<ThumbnailGenerator>& sharedSlot()
{
    static std::shared_ptr<ThumbnailGenerator> generator;
    return generator;
}

// The picture fitted into the box of pixels, never enlarged, at the request's scale.
ErrorOr<std::shared_ptr<Image>> fitPicture(const Image& image, Size box, double scale)
{
    const Size pixels = image.pixelSize();
    // The smaller ratio makes both sides fit, and 1.0 stops enlargement. A 4000 x 3000 picture in
    // a 200 x 200 box gets 0.05, so 200 x 150 pixels, which at scale 2 is 100 x 75 points.
    double factor = std::min({ box.width / pixels.width, box.height / pixels.height, 1.0 });
    // The lower bound saves very thin pictures: 10000 x 10 in a 200 box gets 0.02, and its height
    // of 0.2 would round to nothing. std::clamp needs a box of at least 1 on each side, which
    // makeRepresentations checks beforehand.
    double width = std::clamp(std::round(pixels.width * factor), 1.0, box.width);
    double height = std::clamp(std::round(pixels.height * factor), 1.0, box.height);
    return image.scaledTo({ width / scale, height / scale }, scale);
}

ErrorOr<std::shared_ptr<Image>> pictureThumbnail(const ThumbnailRequest& request)
{
    auto decoded = Image::fromFile(request.path());
    if (decoded.isError())
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the picture does not decode", decoded.error());
    std::shared_ptr<Image> image = decoded.releaseValue();
    if (image->isAnimated())
        image = image->images().front();
    return fitPicture(*image, request.maximumPixelSize(), request.scale());
}

ErrorOr<std::shared_ptr<Image>> pdfThumbnail(const ThumbnailRequest& request)
{
    auto document = PDFDocument::open(request.path());
    if (document.isError())
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the PDF cannot be opened", document.error());
    if (document.value()->pageCount() < 1)
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the PDF has no pages");
    auto page = document.value()->renderPageFittingPixels(0, request.maximumPixelSize(), request.scale());
    if (page.isError())
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the first page cannot be drawn", page.error());
    return page.releaseValue();
}

// asset: the file, already probed.
ErrorOr<std::shared_ptr<Image>> videoThumbnail(const ThumbnailRequest& request, const std::shared_ptr<Asset>& asset)
{
    // Media files without a video track, such as plain audio, also arrive here and end in this
    // error.
    if (asset->tracksWithMediaType(MediaType::Video).empty())
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the file has no pictures");
    auto generator = AssetImageGenerator::create(asset);
    generator->appliesPreferredTrackTransform = true;
    generator->maximumSize = request.maximumPixelSize();
    // Zero tolerance on both sides asks for the picture at the start itself, not one near it.
    generator->requestedTimeToleranceBefore = MediaTime::zero();
    generator->requestedTimeToleranceAfter = MediaTime::zero();
    auto picture = generator->copyCGImageAtTime(MediaTime::zero());
    if (picture.isError())
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "the first picture cannot be decoded", picture.error());
    // The generator was told to apply the track's transform, so the picture is already turned and
    // Up adds no second rotation.
    return Image::withScaleAndOrientation(picture.value(), request.scale(), ImageOrientation::Up);
}

// The thumbnail on a white card with a thin grey outline, the way file icons are made
// from a file's content.
ErrorOr<std::shared_ptr<Image>> iconFrom(const Image& thumbnail)
{
    const Size size = thumbnail.size();
    auto context = BitmapContext::create(size, thumbnail.scale());
    if (context.isError())
        return context.error();
    auto& card = *context.value();
    card.fillRect(Rect({ 0, 0 }, size), Color::white());
    // A margin of 6 % of the shorter side, at least a pixel, keeps the picture off the outline.
    const double margin = std::max(1.0 / thumbnail.scale(), std::min(size.width, size.height) * 0.06);
    // A thumbnail of 100 x 75 points gets a margin of 4.5 and is drawn into 91 x 66. For one of a
    // single pixel the two margins exceed the side, so the size is held at zero instead of going
    // negative.
    card.drawImage(thumbnail, Rect(margin, margin, std::max(0.0, size.width - 2 * margin), std::max(0.0, size.height - 2 * margin)));
    cairo_t* cr = card.cairo();
    cairo_save(cr);
    // One device pixel in points. A stroke is centred on its path, so insetting the path by half
    // the line keeps the outline wholly on the card: at scale 2 the path runs at 0.25 and the
    // stroke covers 0 to 0.5.
    const double line = 1.0 / thumbnail.scale();
    cairo_rectangle(cr, line / 2, line / 2, size.width - line, size.height - line);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.72);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_restore(cr);
    return card.makeImage();
}

} // namespace

std::shared_ptr<ThumbnailGenerator> ThumbnailGenerator::create(std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<ThumbnailGenerator>(new ThumbnailGenerator(std::move(queue)));
}

ThumbnailGenerator::ThumbnailGenerator(std::shared_ptr<DispatchQueue> queue)
    : m_queue(queue ? std::move(queue) : DispatchQueue::global(QueuePriority::Default))
{
}

std::shared_ptr<ThumbnailGenerator> ThumbnailGenerator::sharedGenerator()
{
    // Looking and filling happen under one lock, so two threads asking first at the same time get
    // the same generator.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot)
        slot = create();
    return slot;
}

void ThumbnailGenerator::setSharedGenerator(std::shared_ptr<ThumbnailGenerator> generator)
{
    // Declared before the lock so that it is destroyed after the unlock. The old generator's
    // destructor may then use the shared generator without blocking on this mutex.
    std::shared_ptr<ThumbnailGenerator> dropped;
    std::lock_guard lock(sharedMutex());
    dropped = std::exchange(sharedSlot(), std::move(generator));
}

void ThumbnailGenerator::generateRepresentationsForRequest(std::shared_ptr<ThumbnailRequest> request, UpdateHandler handler)
{
    // With either one missing the call is ignored, and no error is reported.
    if (!request || !handler)
        return;
    m_queue->async([self = shared_from_this(), request = std::move(request), handler = std::move(handler)] {
        self->run(request, handler);
    });
}

void ThumbnailGenerator::cancelRequest(const std::shared_ptr<ThumbnailRequest>& request)
{
    if (!request)
        return;
    // deliver() holds this mutex while a handler runs, so cancelling from another thread waits for
    // that handler to end. Nothing here clears the flag again, so a cancelled request object
    // cannot be reused.
    std::lock_guard lock(request->m_deliveryMutex);
    request->m_cancelled = true;
}

bool ThumbnailGenerator::deliver(ThumbnailRequest& request, const UpdateHandler& handler, std::shared_ptr<ThumbnailRepresentation> representation,
    ThumbnailRepresentationType type, std::optional<Error> error)
{
    // Held across the handler call, not just the test; otherwise a cancel could return between the
    // two and the handler would still run. A handler cancelling its own request locks the mutex
    // again on the same thread, so it has to be one that permits this.
    std::lock_guard lock(request.m_deliveryMutex);
    if (request.m_cancelled)
        return false;
    handler(std::move(representation), type, std::move(error));
    return true;
}

void ThumbnailGenerator::run(const std::shared_ptr<ThumbnailRequest>& request, const UpdateHandler& handler)
{
    // Just saves the work for a request cancelled while queued; the test that counts is the one in
    // deliver().
    if (request->isCancelled())
        return;
    // The full set is built before the first delivery, so a failure in one kind gives a single
    // error and no partial results.
    auto made = makeRepresentations(*request);
    if (made.isError()) {
        ThumbnailRepresentationType best = ThumbnailRepresentationType::Thumbnail;
        // Goes from the lowest kind to the best and the last match wins: asking for icon and low
        // quality reports the error as low quality.
        for (auto type : { ThumbnailRepresentationType::Icon, ThumbnailRepresentationType::LowQualityThumbnail, ThumbnailRepresentationType::Thumbnail }) {
            if (request->wants(type))
                best = type;
        }
        deliver(*request, handler, nullptr, best, made.error());
        return;
    }
    for (auto& representation : made.value()) {
        // Read before the representation is moved from in the call below.
        auto type = representation.type;
        // A cancel between two deliveries, including one made by the handler itself, ends the loop
        // here.
        if (!deliver(*request, handler, std::make_shared<ThumbnailRepresentation>(std::move(representation)), type, std::nullopt))
            return;
    }
}

ErrorOr<std::vector<ThumbnailRepresentation>> ThumbnailGenerator::makeRepresentations(const ThumbnailRequest& request)
{
    const Size box = request.maximumPixelSize();
    // The box is in pixels, so a side of 0.4 points at scale 2 gives 0.8 and is refused.
    if (request.representationTypes() == 0 || box.width < 1 || box.height < 1)
        return thumbnailError(ThumbnailErrorCode::RequestInvalid, "a request needs a size and at least one kind of representation");
    // Starts as an error, so a kind of file the switch has no case for fails without further code.
    ErrorOr<std::shared_ptr<Image>> thumbnail = thumbnailError(ThumbnailErrorCode::GenerationFailed, "no thumbnail for this kind of file");
    std::shared_ptr<Asset> mediaAsset;
    // For media the sniffer also hands over the asset it opened, which videoThumbnail uses instead
    // of opening the file again.
    switch (FileContentSniffer::kindOfFileAtPath(request.path(), &mediaAsset)) {
    case FileContentKind::Picture:
        thumbnail = pictureThumbnail(request);
        break;
    case FileContentKind::PDF:
        thumbnail = pdfThumbnail(request);
        break;
    case FileContentKind::Media:
        thumbnail = videoThumbnail(request, mediaAsset);
        break;
    case FileContentKind::Missing:
        return thumbnailError(ThumbnailErrorCode::GenerationFailed, "no file at " + request.path());
    default:
        break;
    }
    if (thumbnail.isError())
        return thumbnail.error();
    // A reference into thumbnail, whose value must therefore not be released or replaced while the
    // kinds are built.
    const std::shared_ptr<Image>& best = thumbnail.value();

    std::vector<ThumbnailRepresentation> representations;
    if (request.wants(ThumbnailRepresentationType::Icon)) {
        auto icon = iconFrom(*best);
        if (icon.isError())
            return icon.error();
        representations.push_back({ ThumbnailRepresentationType::Icon, icon.releaseValue() });
    }
    if (request.wants(ThumbnailRepresentationType::LowQualityThumbnail)) {
        std::shared_ptr<Image> low = best;
        // The size in points stays and the scale drops to 1: 200 x 150 pixels at scale 2 become
        // 100 x 75. At scale 1 or below no copy is made, and this kind shares its Image with the
        // full thumbnail.
        if (best->scale() > 1) {
            auto scaled = best->scaledTo(best->size(), 1);
            if (scaled.isError())
                return scaled.error();
            low = scaled.releaseValue();
        }
        representations.push_back({ ThumbnailRepresentationType::LowQualityThumbnail, std::move(low) });
    }
    if (request.wants(ThumbnailRepresentationType::Thumbnail))
        representations.push_back({ ThumbnailRepresentationType::Thumbnail, best });
    return representations;
}

} // namespace tov
