/*
 * Takes one preview page through Unloaded, Loading and Loaded. load() reads the file on a global
 * queue and returns to the main queue, where contentDidLoad() builds the view for the content's
 * kind below the spinner. Playback needs both the content and the page being shown, which can come
 * in either order, so both paths end in startMediaIfShown(). unload() can cut in at any point and
 * puts the page back to where load() works again.
 */
#include "platform/services/PreviewPageView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/PreviewEmptyView.h"
#include "platform/services/PreviewMediaView.h"
#include "platform/services/PreviewPDFView.h"
#include "platform/services/PreviewPictureView.h"
#include "platform/services/PreviewTextView.h"
#include "platform/ui/ActivityIndicatorView.h"

namespace tov {

std::shared_ptr<PreviewPageView> PreviewPageView::create(std::string path, const Rect& frame)
{
    return View::make<PreviewPageView>(frame, std::move(path));
}

PreviewPageView::PreviewPageView(std::string path)
    : m_path(std::move(path))
{
    // The spinner is made once and stays a subview for the page's whole life; loads only start and
    // stop it.
    setClipsToBounds(true);
    setBackgroundColor(Color::white());
    m_spinner = ActivityIndicatorView::create();
    m_spinner->setHidesWhenStopped(true);
    addSubview(m_spinner);
}

PreviewPageView::~PreviewPageView() = default;

std::shared_ptr<PreviewMediaView> PreviewPageView::mediaView() const
{
    return std::dynamic_pointer_cast<PreviewMediaView>(m_content);
}

void PreviewPageView::load()
{
    if (m_state != State::Unloaded)
        return;
    m_state = State::Loading;
    m_spinner->startAnimating();
    // Copied on the main thread before the task starts. Say a load starts at generation 0,
    // unload() makes it 1 and a second load begins: the first result then finds the state Loading
    // again, and only its 0 against 1 shows that it is stale.
    const uint64_t generation = m_generation;
    std::weak_ptr<PreviewPageView> weakSelf = std::static_pointer_cast<PreviewPageView>(shared_from_this());
    DispatchQueue::global(QueuePriority::Default)->async([weakSelf, generation, path = m_path] {
        auto content = PreviewContent::load(path);
        DispatchQueue::main()->async([weakSelf, generation, content = std::move(content)]() mutable {
            auto self = weakSelf.lock();
            if (self && self->m_generation == generation && self->m_state == State::Loading)
                self->contentDidLoad(std::move(content));
        });
    });
}

void PreviewPageView::unload()
{
    // Goes first and without a state check, so a load still running is disowned too. m_shown is
    // left alone: a page unloaded and loaded again while shown starts its media afresh, as
    // m_mediaStarted is cleared below.
    ++m_generation;
    m_spinner->stopAnimating();
    if (auto media = mediaView())
        media->stop();
    if (m_content)
        m_content->removeFromSuperview();
    m_content.reset();
    m_kind.reset();
    m_mediaStarted = false;
    m_state = State::Unloaded;
}

void PreviewPageView::contentDidLoad(PreviewContent content)
{
    m_spinner->stopAnimating();
    m_state = State::Loaded;
    m_kind = content.kind;
    const Rect frame = bounds();
    switch (content.kind) {
    case PreviewContent::Kind::Picture:
        m_content = PreviewPictureView::create(std::move(content.picture), frame);
        break;
    case PreviewContent::Kind::PDF:
        m_content = PreviewPDFView::create(std::move(content.document), std::move(content.pageSizes), frame);
        break;
    case PreviewContent::Kind::Text:
        m_content = PreviewTextView::create(std::move(content.textChunks), frame);
        break;
    case PreviewContent::Kind::Media:
        m_content = PreviewMediaView::create(content.path, frame);
        break;
    case PreviewContent::Kind::Empty:
        m_content = PreviewEmptyView::create(content.name, content.kindDescription, content.fileSize, frame);
        break;
    }
    // The frame was taken from the bounds at creation; the mask and layoutSubviews() keep the
    // content filling the page when it is resized later.
    m_content->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    insertSubviewBelow(m_content, m_spinner.get());
    startMediaIfShown();
}

void PreviewPageView::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        startMediaIfShown();
        return;
    }
    pauseMedia();
    // A picture left zoomed comes back at its size, as on the phone.
    if (auto picture = std::dynamic_pointer_cast<PreviewPictureView>(m_content))
        picture->setZoomScale(picture->minimumZoomScale);
}

void PreviewPageView::startMediaIfShown()
{
    auto media = mediaView();
    // m_mediaStarted survives a pause, so coming back to a page doesn't restart a player the user
    // has left paused.
    if (!media || !m_shown || m_mediaStarted)
        return;
    m_mediaStarted = true;
    media->play();
}

void PreviewPageView::pauseMedia()
{
    if (auto media = mediaView())
        media->pause();
}

void PreviewPageView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_spinner->setCenter({ b.midX(), b.midY() });
    if (m_content && m_content->frame() != b)
        m_content->setFrame(b);
}

} // namespace tov
