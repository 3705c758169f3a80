/*
 * Builds the player screen and keeps its controls in step with the player. The player may be set
 * before or after the view loads: attachPlayer connects it once the player view exists, and
 * detachPlayer undoes that connection. Periodic time callbacks, rate changes, taps and button
 * presses lead to updateControls, which reads the state afresh from the player instead of tracking
 * it here. The callbacks hold the screen weakly, because the screen owns, directly or through its
 * views, the objects that store them.
 */
#include "platform/mediakit/PlayerViewController.h"

#include "platform/foundation/SystemText.h"
#include "platform/mediakit/PlaybackGlyph.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>
#include <cstdio>

namespace tov {

namespace {

// Bar heights as on the phone's player: a 44-point row of controls.
constexpr double kBarHeight = 44;
// The labels are refreshed four times a second: often enough for m:ss.
constexpr double kLabelInterval = 0.25;
// The play/pause glyph fills most of the bar's height.
constexpr double kGlyphSide = 36;

} // namespace

std::shared_ptr<PlayerViewController> PlayerViewController::create() { return std::shared_ptr<PlayerViewController>(new PlayerViewController()); }

PlayerViewController::PlayerViewController() { modalPresentationStyle = ModalPresentationStyle::FullScreen; }

PlayerViewController::~PlayerViewController() { detachPlayer(); }

std::string PlayerViewController::formatTime(double seconds)
{
    // Infinite and NaN values must go before the integer conversion, which is undefined for them.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The fraction is dropped, not rounded, and minutes are not split into hours: 125.9 reads 2:05
    // and 3600 reads 60:00.
    auto whole = int64_t(seconds);
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60));
    return text;
}

void PlayerViewController::loadView()
{
    auto root = View::create(Rect({ 0, 0 }, Screen::main().bounds().size));
    root->setBackgroundColor(Color::black());
    setView(root);
}

void PlayerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    m_playerView = PlayerView::create(root->bounds());
    m_playerView->accessibilityIdentifier = "PlayerView";
    m_playerView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // Applies a gravity that was chosen before the view loaded, when setVideoGravity could only
    // store it.
    m_playerView->playerLayer()->setVideoGravity(m_gravity);
    // Added first, so that the bars added to the root later lie above the picture.
    root->addSubview(m_playerView);
    std::weak_ptr<PlayerViewController> weakSelf = std::static_pointer_cast<PlayerViewController>(shared_from_this());
    // The recognizer sits on the player view and the bars are its siblings, not its subviews, so
    // it concerns the picture alone.
    m_playerView->addGestureRecognizer(TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto self = weakSelf.lock()) {
            self->m_controlsHidden = !self->m_controlsHidden;
            self->updateControls();
        }
    }));

    Color barColor = Color::fromWhite(0.1, 0.7);
    m_topBar = View::create();
    m_topBar->setBackgroundColor(barColor);
    root->addSubview(m_topBar);
    m_doneButton = Button::buttonWithType(ButtonType::System);
    m_doneButton->setTitle(SystemText::localized("Done"), ControlStateNormal);
    m_doneButton->setTitleColor(Color::white(), ControlStateNormal);
    m_doneButton->accessibilityIdentifier = "Done";
    m_doneButton->addAction([weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->done();
    },
        ControlEventTouchUpInside);
    m_topBar->addSubview(m_doneButton);

    m_bottomBar = View::create();
    m_bottomBar->setBackgroundColor(barColor);
    root->addSubview(m_bottomBar);
    m_playButton = Button::buttonWithType(ButtonType::Custom);
    m_playButton->setImage(PlaybackGlyph::image(PlaybackGlyphKind::Play, kGlyphSide), ControlStateNormal);
    // The selected state carries the pause glyph, so updateControls switches glyphs just by
    // setting the button's selection.
    m_playButton->setImage(PlaybackGlyph::image(PlaybackGlyphKind::Pause, kGlyphSide), ControlStateSelected);
    m_playButton->accessibilityIdentifier = "PlayPause";
    m_playButton->addAction([weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->togglePlayback();
    },
        ControlEventTouchUpInside);
    m_bottomBar->addSubview(m_playButton);
    m_elapsedLabel = Label::create();
    m_remainingLabel = Label::create();
    for (const auto& label : { m_elapsedLabel, m_remainingLabel }) {
        label->setFont(Font::systemFont(13));
        label->setTextColor(Color::white());
        m_bottomBar->addSubview(label);
    }
    m_elapsedLabel->accessibilityIdentifier = "Elapsed";
    m_remainingLabel->accessibilityIdentifier = "Remaining";
    m_scrubber = Slider::create();
    m_scrubber->accessibilityIdentifier = "Scrubber";
    m_scrubber->addAction([weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->scrubbed();
    },
        ControlEventValueChanged);
    m_bottomBar->addSubview(m_scrubber);
    // Connects a player set before loading. This comes after all the controls are made, since
    // attachPlayer ends in updateControls, which uses the labels, the button and the scrubber
    // while testing only the top bar.
    attachPlayer();
    // Needed even after attachPlayer, which returns before its own refresh when there is no
    // player.
    updateControls();
}

void PlayerViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // Layout can use the bars and controls only after viewDidLoad has made them.
    if (!m_playerView)
        return;
    Rect bounds = view()->bounds();
    EdgeInsets safe = view()->safeAreaInsets();
    double width = bounds.size.width;
    // Each bar grows by its safe-area inset, so its background reaches the screen's edge while the
    // controls keep to the 44-point row.
    m_topBar->setFrame(Rect(0, 0, width, safe.top + kBarHeight));
    m_doneButton->setFrame(Rect(12, safe.top, 64, kBarHeight));
    double bottomHeight = safe.bottom + kBarHeight;
    m_bottomBar->setFrame(Rect(0, bounds.size.height - bottomHeight, width, bottomHeight));
    m_playButton->setFrame(Rect(8, 0, 56, kBarHeight));
    m_elapsedLabel->setFrame(Rect(68, 0, 48, kBarHeight));
    m_remainingLabel->setFrame(Rect(width - 56, 0, 52, kBarHeight));
    // The scrubber takes what the fixed controls leave. At width 390 it is 210 wide and runs from
    // 120 to 330, with the remaining time starting at 334. The maximum keeps the width from going
    // negative on views narrower than 180.
    m_scrubber->setFrame(Rect(120, 0, std::max(0.0, width - 180), kBarHeight));
}

void PlayerViewController::setPlayer(std::shared_ptr<Player> player)
{
    if (player == m_player)
        return;
    // Must run before m_player changes, because the time observer has to be removed from the
    // player that issued it.
    detachPlayer();
    m_player = std::move(player);
    if (isViewLoaded())
        attachPlayer();
}

void PlayerViewController::attachPlayer()
{
    // Without a player view there is nothing to connect yet; viewDidLoad calls again once it
    // exists.
    if (!m_playerView)
        return;
    // Passed on even when null, which clears the picture of the layer.
    m_playerView->setPlayer(m_player);
    if (!m_player)
        return;
    std::weak_ptr<PlayerViewController> weakSelf = std::static_pointer_cast<PlayerViewController>(shared_from_this());
    // The interval of 0.25 seconds at a timescale of 600 is 150 units. Callbacks come on the main
    // queue because updateControls touches views.
    m_timeObserver = m_player->addPeriodicTimeObserverForInterval(MediaTime::makeWithSeconds(kLabelInterval, 600), DispatchQueue::main(), [weakSelf](MediaTime) {
        if (auto self = weakSelf.lock())
            self->updateControls();
    });
    // Playback can start or stop without the play button, so the glyph follows the rate itself.
    m_rateObservation = m_player->observe("rate", [weakSelf](const std::string&) {
        if (auto self = weakSelf.lock())
            self->updateControls();
    });
    updateControls();
}

void PlayerViewController::detachPlayer()
{
    // Can run more than once, as when the screen leaves for good and is then destroyed: the handle
    // is cleared below, so a second call removes nothing. m_player itself is kept.
    if (m_player && m_timeObserver)
        m_player->removeTimeObserver(m_timeObserver);
    m_timeObserver.reset();
    m_rateObservation.reset();
    if (m_playerView)
        m_playerView->setPlayer(nullptr);
}

void PlayerViewController::setShowsPlaybackControls(bool shows)
{
    // Separate from the flag that taps toggle. The bars show only when this is true and the tap
    // flag is false, so turning controls back on does not undo a tap that hid them.
    m_showsControls = shows;
    updateControls();
}

void PlayerViewController::setVideoGravity(VideoGravity gravity)
{
    m_gravity = gravity;
    if (m_playerView)
        m_playerView->playerLayer()->setVideoGravity(gravity);
}

Rect PlayerViewController::videoBounds() const
{
    if (!m_playerView)
        return {};
    // videoRect is in the layer's coordinates, so it is converted from the player view to the
    // screen's root view.
    return m_playerView->convertRectToView(m_playerView->playerLayer()->videoRect(), viewIfLoaded().get());
}

void PlayerViewController::updateControls()
{
    // Setters may call this before the view loads; the stored flags are then applied by the call
    // at the end of viewDidLoad.
    if (!m_topBar)
        return;
    bool hidden = !m_showsControls || m_controlsHidden;
    m_topBar->setHidden(hidden);
    m_bottomBar->setHidden(hidden);
    double now = m_player ? m_player->currentTime().seconds() : 0;
    double duration = 0;
    // An unknown or indefinite duration is not numeric and stays 0, so the remaining time reads
    // -0:00.
    if (m_player && m_player->currentItem() && m_player->currentItem()->duration().isNumeric())
        duration = m_player->currentItem()->duration().seconds();
    m_elapsedLabel->setText(formatTime(now));
    // At 40 of 100 seconds the labels read 0:40 and -1:00. The lower limit of 0 covers a current
    // time past the end.
    m_remainingLabel->setText("-" + formatTime(std::max(0.0, duration - now)));
    m_playButton->setSelected(m_player && m_player->rate() != 0);
    // While a finger drags the scrubber its value belongs to the user; writing the playback time
    // would pull the knob away.
    if (!m_scrubber->isTracking()) {
        // The range is in seconds, which lets scrubbed use the slider's value directly as a time.
        m_scrubber->setMaximumValue(float(std::max(duration, 0.0)));
        m_scrubber->setValue(float(now));
    }
}

void PlayerViewController::togglePlayback()
{
    if (!m_player)
        return;
    if (m_player->rate() != 0) {
        m_player->pause();
    } else {
        // At the end, play starts again from the beginning.
        auto item = m_player->currentItem();
        // The seek comes before play, with zero tolerance on both sides so that it lands exactly
        // on the start.
        if (item && item->duration().isNumeric() && m_player->currentTime() >= item->duration())
            m_player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
        m_player->play();
    }
    updateControls();
}

void PlayerViewController::scrubbed()
{
    if (!m_player)
        return;
    // Zero tolerances ask for the exact time under the knob, not a nearby frame that is cheaper to
    // reach.
    m_player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::makeWithSeconds(m_scrubber->value(), 600), MediaTime::zero(), MediaTime::zero());
}

void PlayerViewController::done()
{
    if (m_player)
        m_player->pause();
    dismissViewController(true);
}

void PlayerViewController::didRemoveForGood()
{
    ViewController::didRemoveForGood();
    // Stops the callbacks when the screen leaves, even if someone still holds the controller.
    detachPlayer();
}

} // namespace tov
