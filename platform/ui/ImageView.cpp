/*
 * Shows a still image, or the animation frame that is due, in a rectangle chosen by the content
 * mode. No frame index is stored: drawing works out the frame from the time since
 * m_animationStart, and a one-shot timer on the main loop only asks for a redraw at the next frame
 * boundary, then sets up its successor. Frames set by hand take precedence over those of an
 * animated image, and timing, drawing and scheduling must agree on that choice.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The platform's frame time for image animations without a duration.
constexpr double kDefaultFrameDuration = 1.0 / 30.0;

}

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image)
{
    auto view = make<ImageView>(Rect());
    if (image)
        view->setFrame(Rect({ 0, 0 }, image->size()));
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<ImageView> ImageView::create(const Rect& frame)
{
    return make<ImageView>(frame);
}

ImageView::ImageView()
{
    userInteractionEnabled = false;
}

ImageView::~ImageView()
{
    if (m_frameTimer)
        RunLoop::main().cancelTimer(m_frameTimer);
}

// The same pointer is ignored, so setting an animated image again does not restart it. The
// superview is laid out again because the size from intrinsicContentSize may have changed. Frames
// set by hand suppress the automatic start.
void ImageView::setImage(std::shared_ptr<Image> image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
    if (auto parent = superview())
        parent->setNeedsLayout();
    if (m_image && m_image->isAnimated() && m_frames.empty())
        startAnimating();
}

void ImageView::setRenderingMode(ImageRenderingMode mode)
{
    m_renderingMode = mode;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images)
{
    m_frames = std::move(images);
    setNeedsDisplay();
}

// Frames set by hand share animationDuration equally: 4 frames over 2 s get 0.5 s each. An
// animated image uses its own delays, and an index beyond them falls back to 1/30 s.
double ImageView::frameDuration(size_t index) const
{
    if (!m_frames.empty())
        return animationDuration > 0 ? animationDuration / static_cast<double>(m_frames.size()) : kDefaultFrameDuration;
    if (m_image && m_image->isAnimated() && index < m_image->frameDelays().size())
        return m_image->frameDelays()[index];
    return kDefaultFrameDuration;
}

double ImageView::totalDuration() const
{
    const size_t count = !m_frames.empty() ? m_frames.size() : (m_image ? m_image->images().size() : 0);
    double total = 0;
    for (size_t i = 0; i < count; ++i)
        total += frameDuration(i);
    return total;
}

void ImageView::startAnimating()
{
    const bool hasFrames = !m_frames.empty() || (m_image && m_image->isAnimated());
    // A total of zero is refused because the elapsed time is later taken modulo it, which would
    // give NaN.
    if (!hasFrames || totalDuration() <= 0)
        return;
    m_animating = true;
    m_animationStart = RunLoop::main().now();
    scheduleNextFrame();
    setNeedsDisplay();
}

void ImageView::stopAnimating()
{
    m_animating = false;
    if (m_frameTimer)
        RunLoop::main().cancelTimer(m_frameTimer);
    m_frameTimer = 0;
    setNeedsDisplay();
}

// While not animating this gives the still image, or an animated image's first frame, even when
// frames were set by hand. So the view returns to it once scheduleNextFrame ends the last repeat.
std::shared_ptr<Image> ImageView::currentFrame() const
{
    const auto& frames = !m_frames.empty() ? m_frames : (m_image && m_image->isAnimated() ? m_image->images() : m_frames);
    if (!m_animating || frames.empty())
        return m_image && m_image->isAnimated() ? m_image->images().front() : m_image;
    const double total = totalDuration();
    double elapsed = RunLoop::main().now() - m_animationStart;
    if (animationRepeatCount > 0 && elapsed >= total * animationRepeatCount)
        return frames.back();
    // Subtracts frame times until the position in the cycle is used up. With 4 frames of 0.5 s and
    // 3.2 s elapsed, 1.2 becomes 0.7, 0.2, then -0.3, so frames[2] is shown.
    elapsed = std::fmod(elapsed, total);
    for (size_t i = 0; i < frames.size(); ++i) {
        elapsed -= frameDuration(i);
        if (elapsed < 0)
            return frames[i];
    }
    return frames.back();
}

void ImageView::scheduleNextFrame()
{
    if (!m_animating)
        return;
    const double total = totalDuration();
    const double elapsed = RunLoop::main().now() - m_animationStart;
    if (animationRepeatCount > 0 && elapsed >= total * animationRepeatCount) {
        m_animating = false;
        m_frameTimer = 0;
        setNeedsDisplay();
        return;
    }
    // Wake at the next frame boundary to redraw.
    double position = std::fmod(elapsed, total);
    const size_t count = !m_frames.empty() ? m_frames.size() : m_image->images().size();
    double wait = 0;
    for (size_t i = 0; i < count; ++i) {
        position -= frameDuration(i);
        // The overshoot is the time the current frame has left: -0.3 means a wait of 0.3 s.
        if (position < 0) {
            wait = -position;
            break;
        }
    }
    std::weak_ptr<View> weak = weak_from_this();
    // The 1 ms floor keeps a tiny remainder from waking the loop again almost at once. The weak
    // reference lets the view be destroyed while the timer is pending.
    m_frameTimer = RunLoop::main().postAfter(std::max(wait, 1e-3), [weak] {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (!self)
            return;
        self->m_frameTimer = 0;
        self->setNeedsDisplay();
        self->scheduleNextFrame();
    });
}

Size ImageView::sizeThatFits(Size) const
{
    return m_image ? m_image->size() : Size {};
}

Size ImageView::intrinsicContentSize() const
{
    if (!m_image)
        return { kNoIntrinsicMetric, kNoIntrinsicMetric };
    return m_image->size();
}

Rect ImageView::imageRect(Size s) const
{
    const Rect b = bounds();
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    // A 100 x 50 image in 200 x 200 bounds has factors 2 and 4: fit takes 2 and gives 200 x 100 at
    // y 50, fill takes 4 and gives 400 x 200 at x -100. drawRect turns away empty images first, so
    // neither division is by zero.
    case ContentMode::ScaleAspectFill: {
        const double sx = b.width() / s.width, sy = b.height() / s.height;
        const double k = contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const Size fitted { s.width * k, s.height * k };
        return Rect(b.midX() - fitted.width / 2, b.midY() - fitted.height / 2, fitted.width, fitted.height);
    }
    case ContentMode::Center:
        return Rect(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Top:
        return Rect(b.midX() - s.width / 2, b.minY(), s.width, s.height);
    case ContentMode::Bottom:
        return Rect(b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height);
    case ContentMode::Left:
        return Rect(b.minX(), b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Right:
        return Rect(b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height);
    }
    return b;
}

uint64_t ImageView::drawingFingerprint() const
{
    // A template image takes the tint, which comes from the superviews.
    return m_renderingMode == ImageRenderingMode::AlwaysTemplate ? Fingerprint().add(tintColor()).value() : 0;
}

void ImageView::drawRect(GraphicsContext& context, const Rect&)
{
    std::shared_ptr<Image> frame = currentFrame();
    if (!frame || frame->size().width <= 0 || frame->size().height <= 0)
        return;
    const Rect target = imageRect(frame->size());
    if (m_renderingMode != ImageRenderingMode::AlwaysTemplate) {
        context.drawImage(*frame, target);
        return;
    }
    // A template image keeps only its shape: its alpha filled with the tint colour.
    cairo_t* cr = context.cairo();
    // The image goes into an offscreen group whose alpha then masks the tint. The group is popped
    // before the tint is set, so the fill lands on the view's own target. The popped pattern is
    // owned here and must be destroyed.
    cairo_push_group(cr);
    context.drawImage(*frame, target);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    tintColor().setAsSource(cr);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
}

std::string ImageView::debugDetails() const
{
    std::string out = View::debugDetails();
    if (m_image)
        out += " image=" + toString(m_image->size());
    return out;
}

} // namespace tov
