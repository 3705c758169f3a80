/*
 * Joins a player manager, a container view and a replaceable control view. The manager's view lies
 * in the container with the control view above it, and both follow the container's bounds.
 * Gestures recognized on the container go to the control view, and the manager's playback events
 * are relayed to it and to the controller's own callbacks. Creation sets the manager first, since
 * both installing the views and wiring the events use it. Callbacks hold the controller weakly,
 * and so does the control view's link back to it.
 */
#include "platform/mediakit/VideoPlayerController.h"

#include "platform/ui/Control.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace tov {

namespace {

// Touches that start on a control (a button, a slider) belong to it, not to the
// picture's tap and pinch.
class ControlTouchFilter final : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch& touch) override
    {
        // The touched view may lie deep inside a control, so the whole chain of superviews is
        // checked: a touch on a label inside a button is refused when the walk reaches the button.
        for (auto view = touch.view(); view; view = view->superview()) {
            if (dynamic_cast<Control*>(view.get()))
                return false;
        }
        return true;
    }
};

} // namespace

std::shared_ptr<VideoPlayerController> VideoPlayerController::create(std::shared_ptr<VideoPlayerManager> manager, const std::shared_ptr<View>& containerView)
{
    // The shared pointer must exist before install and wireManager run, because weak_from_this
    // yields an empty pointer inside a constructor.
    auto controller = std::shared_ptr<VideoPlayerController>(new VideoPlayerController());
    controller->m_manager = manager ? std::move(manager) : VideoPlayerManager::create();
    controller->install(containerView);
    controller->wireManager();
    return controller;
}

VideoPlayerController::~VideoPlayerController()
{
    // The container is not owned and may already be gone, in which case there is no observer to
    // remove.
    if (auto container = m_container.lock(); container && m_frameObserver)
        container->removeFrameObserver(m_frameObserver);
    // The manager may have been passed in by a caller who still holds it, so it is stopped and its
    // view taken out explicitly instead of relying on its destruction.
    m_manager->stop();
    m_manager->view()->removeFromSuperview();
    if (m_controlView)
        m_controlView->removeFromSuperview();
}

void VideoPlayerController::install(const std::shared_ptr<View>& container)
{
    m_container = container;
    auto view = m_manager->view();
    if (container) {
        // The picture goes in before any control view, which setControlView adds later and so
        // places above it.
        container->addSubview(view);
        std::weak_ptr<VideoPlayerController> weakSelf = weak_from_this();
        // Fixed frames are set by layoutViews, so a change of the container's frame has to trigger
        // it again.
        m_frameObserver = container->addFrameObserver([weakSelf](View&) {
            if (auto self = weakSelf.lock())
                self->layoutViews();
        });
    }
    std::weak_ptr<VideoPlayerController> weakSelf = weak_from_this();
    auto singleTap = TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto self = weakSelf.lock(); self && self->m_controlView)
            self->m_controlView->gestureSingleTapped();
    });
    auto doubleTap = TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto self = weakSelf.lock(); self && self->m_controlView)
            self->m_controlView->gestureDoubleTapped();
    });
    doubleTap->numberOfTapsRequired = 2;
    // A single tap is reported only once a double tap is ruled out; otherwise the first tap of a
    // double tap would also count as a single one.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    auto pinch = PinchGestureRecognizer::create([weakSelf](GestureRecognizer& recognizer) {
        auto self = weakSelf.lock();
        // Changes during the pinch are ignored, so the control view hears of each finished pinch
        // once, with its final scale.
        if (self && self->m_controlView && recognizer.state() == GestureState::Ended)
            self->m_controlView->gesturePinched(static_cast<PinchGestureRecognizer&>(recognizer).scale());
    });
    // On the container, so that they see touches on the control view laid over the picture.
    m_touchFilter = std::make_shared<ControlTouchFilter>();
    for (const auto& recognizer : { std::shared_ptr<GestureRecognizer>(singleTap), std::shared_ptr<GestureRecognizer>(doubleTap), std::shared_ptr<GestureRecognizer>(pinch) }) {
        recognizer->setDelegate(m_touchFilter);
        if (container)
            container->addGestureRecognizer(recognizer);
    }
    m_resignObservation = NotificationCenter::defaultCenter()->addObserverForName(kApplicationWillResignActiveNotification, nullptr, [weakSelf](const Notification&) {
        auto self = weakSelf.lock();
        // A player that is not playing is left alone, so no needless pause reaches the manager.
        if (self && self->pauseWhenAppResignActive && self->m_manager->isPlaying())
            self->m_manager->pause();
    });
    // The frame observer reports later changes, so the first layout is done by hand.
    layoutViews();
}

void VideoPlayerController::wireManager()
{
    std::weak_ptr<VideoPlayerController> weakSelf = weak_from_this();
    auto& manager = *m_manager;
    auto prepare = relay(&VideoPlayerControlView::videoPlayerPrepareToPlay, &VideoPlayerController::playerPrepareToPlay);
    // Wraps the plain relay so that the reset comes first; the other way round it would wipe what
    // the control view set up in its prepare handler.
    manager.playerPrepareToPlay = [weakSelf, prepare](const std::string& url) {
        // A new asset starts from fresh controls.
        if (auto self = weakSelf.lock(); self && self->m_controlView)
            self->m_controlView->resetControlView();
        prepare(url);
    };
    manager.playerReadyToPlay = relay(&VideoPlayerControlView::videoPlayerReadyToPlay, &VideoPlayerController::playerReadyToPlay);
    manager.playerPlayStateChanged = relay(&VideoPlayerControlView::videoPlayerPlayStateChanged, &VideoPlayerController::playerPlayStateChanged);
    manager.playerLoadStateChanged = relay(&VideoPlayerControlView::videoPlayerLoadStateChanged, &VideoPlayerController::playerLoadStateChanged);
    manager.playerDidToEnd = relay(&VideoPlayerControlView::videoPlayerDidToEnd, &VideoPlayerController::playerDidToEnd);
    manager.playerPlayFailed = relay(&VideoPlayerControlView::videoPlayerPlayFailed, &VideoPlayerController::playerPlayFailed);
    // Progress goes to the control view directly, without the relay used for the other events.
    manager.playerPlayTimeChanged = [weakSelf](double current, double total) {
        auto self = weakSelf.lock();
        if (self && self->m_controlView)
            self->m_controlView->videoPlayerCurrentTimeTotalTime(current, total);
    };
}

void VideoPlayerController::layoutViews()
{
    auto container = m_container.lock();
    if (!container)
        return;
    m_manager->view()->setFrame(container->bounds());
    if (m_controlView)
        m_controlView->setFrame(container->bounds());
}

void VideoPlayerController::setControlView(std::shared_ptr<VideoPlayerControlView> view)
{
    // Passing null just removes the present control view; its gestures and events then go nowhere.
    if (m_controlView)
        m_controlView->removeFromSuperview();
    m_controlView = std::move(view);
    if (!m_controlView)
        return;
    m_controlView->player = weak_from_this();
    // Taps go through the control view to the picture below, except on its controls.
    if (auto container = m_container.lock())
        container->addSubview(m_controlView);
    // The new view gets its frame before the reset, so that its controls can be set up at their
    // real size.
    layoutViews();
    m_controlView->resetControlView();
}

void VideoPlayerController::setAssetURL(const std::string& url)
{
    // A pause remembered for the old asset must not start the new one when the screen comes back.
    m_pausedByDisappearing = false;
    m_manager->setAssetURL(url);
}

void VideoPlayerController::setViewControllerDisappear(bool disappeared)
{
    // Repeated calls must stop here. A second disappearance would find the player already paused
    // and overwrite the remembered state with false, so playback would not resume.
    if (disappeared == m_disappeared)
        return;
    m_disappeared = disappeared;
    if (disappeared) {
        // Remembers whether this pause is ours. A video that was playing resumes on return, while
        // one the user had paused stays paused.
        m_pausedByDisappearing = m_manager->isPlaying();
        if (m_pausedByDisappearing)
            m_manager->pause();
    } else if (m_pausedByDisappearing) {
        // Cleared before playing, so that one disappearance leads to one resume at most.
        m_pausedByDisappearing = false;
        m_manager->play();
    }
}

} // namespace tov
