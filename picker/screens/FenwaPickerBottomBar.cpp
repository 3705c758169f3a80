/*
 * Builds the bar's views once from the options, then only updates and places them. The create call
 * stores the actions, builds Preview, the optional toggle, and Done with its count, and adds them
 * to the bar's view. After that apply copies a new state into the controls, toggleOriginalPhoto
 * and setOriginalPhotoSize change the toggle's part, and layout sets the frames. The toggle and
 * its size label are either both built or both null, so the methods that use them check first.
 */
#include "picker/screens/FenwaPickerBottomBar.h"

#include "picker/screens/UIViewFenwaLayout.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace {

// The count badge's side and its distance left of Done.
constexpr double kBadgeSide = 24;
// Measured from Done's left edge to the badge's, so a 24-point badge leaves a gap of 5.
constexpr double kBadgeOffset = 29;
// Centres the badge in the 50-point bar: 13 + 24 + 13.
constexpr double kBadgeTop = 13;
constexpr double kButtonMargin = 12;
// The smallest target a finger hits reliably.
constexpr double kMinimumButtonWidth = 44;

// Measures with a throwaway label that never joins a view.
double titleWidth(const std::string& title, double fontSize)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(fontSize));
    label->setText(title);
    return label->intrinsicContentSize().width;
}

// Wraps an action for a button. The wrapper holds its own copy, so a later change to m_actions
// would not reach buttons already built, and an action left empty makes the tap do nothing.
tov::Control::Action run(const std::function<void()>& action)
{
    return [action](tov::Control&) {
        if (action)
            action();
    };
}

}

std::unique_ptr<FenwaPickerBottomBar> FenwaPickerBottomBar::create(const FenwaImagePickerOptions& options, bool selectOriginalPhoto,
    const FenwaPickerBottomBarState& state, bool darkStyle, Actions actions)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerBottomBar::create");
    std::unique_ptr<FenwaPickerBottomBar> bar(new FenwaPickerBottomBar());
    // Stored before the build steps, which read m_actions to wire the buttons.
    bar->m_actions = std::move(actions);
    bar->m_view = tov::View::create();
    bar->m_view->accessibilityIdentifier = "picker.bottomBar";
    bar->m_view->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    bar->buildPreview(options, state);
    // Without this option the toggle and its label stay null for the bar's whole life.
    if (options.allowPickingOriginalPhoto)
        bar->buildOriginalPhoto(options, selectOriginalPhoto, state);
    bar->buildDoneAndCount(options, state);

    bar->m_divideLine = tov::View::create();
    const double grey = darkStyle ? 0.39215686274509803 : 0.8705882352941177;
    bar->m_divideLine->setBackgroundColor(tov::Color(grey, grey, grey));

    // The casts give the list a single element type. The order matters too: the number label comes
    // after the badge image so that the count is drawn on top of it.
    for (const auto& subview : { bar->m_divideLine, std::static_pointer_cast<tov::View>(bar->m_previewButton),
             std::static_pointer_cast<tov::View>(bar->m_doneButton), std::static_pointer_cast<tov::View>(bar->m_numberImageView),
             std::static_pointer_cast<tov::View>(bar->m_numberLabel) })
        bar->m_view->addSubview(subview);
    if (bar->m_originalPhotoButton) {
        bar->m_view->addSubview(bar->m_originalPhotoButton);
        // The size label is a child of the toggle, so its frame in layout is in the button's
        // coordinates and it moves along with the button.
        bar->m_originalPhotoButton->addSubview(bar->m_originalPhotoLabel);
    }
    return bar;
}

void FenwaPickerBottomBar::buildPreview(const FenwaImagePickerOptions& options, const FenwaPickerBottomBarState& state)
{
    m_previewButton = tov::Button::create();
    m_previewButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_previewButton->addAction(run(m_actions.preview), tov::ControlEventTouchUpInside);
    m_previewButton->setTitle(options.previewBtnTitleStr, tov::ControlStateNormal);
    m_previewButton->setTitle(options.previewBtnTitleStr, tov::ControlStateDisabled);
    m_previewButton->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
    m_previewButton->setTitleColor(tov::Color::lightGray(), tov::ControlStateDisabled);
    m_previewButton->setEnabled(state.previewEnabled);
    // Only layout reads this flag: the button is built and added either way, and gets no width
    // when it is not shown.
    m_previewShown = options.allowPreview && options.showSelectBtn();
    m_previewTitleWidth = titleWidth(options.previewBtnTitleStr, 16);
}

void FenwaPickerBottomBar::buildOriginalPhoto(const FenwaImagePickerOptions& options, bool selectOriginalPhoto,
    const FenwaPickerBottomBarState& state)
{
    m_originalPhotoButton = tov::Button::create();
    m_originalPhotoButton->setImageEdgeInsets({ 0, -10, 0, 0 });
    m_originalPhotoButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_originalPhotoButton->addAction(run(m_actions.originalPhoto), tov::ControlEventTouchUpInside);
    m_originalPhotoButton->setTitle(options.fullImageBtnTitleStr, tov::ControlStateNormal);
    m_originalPhotoButton->setTitle(options.fullImageBtnTitleStr, tov::ControlStateSelected);
    m_originalPhotoButton->setTitleColor(tov::Color::lightGray(), tov::ControlStateNormal);
    m_originalPhotoButton->setTitleColor(tov::SystemColor::label(), tov::ControlStateSelected);
    m_originalPhotoButton->setImage(options.photoOriginDefImage, tov::ControlStateNormal);
    m_originalPhotoButton->setImage(options.photoOriginSelImage, tov::ControlStateSelected);
    m_originalPhotoButton->imageView()->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_originalPhotoButton->imageView()->setClipsToBounds(true);
    // Sets the toggle's first look only; from then on apply takes it from the state.
    m_originalPhotoButton->setSelected(selectOriginalPhoto);
    m_originalPhotoButton->setEnabled(state.originalPhotoEnabled);
    m_originalPhotoLabel = tov::Label::create();
    m_originalPhotoLabel->setTextAlignment(tov::TextAlignment::Left);
    m_originalPhotoLabel->setFont(tov::Font::systemFont(16));
    m_originalPhotoLabel->setTextColor(tov::SystemColor::label());
    m_fullTitleWidth = titleWidth(options.fullImageBtnTitleStr, 13);
}

// The badge is an image view with a label over it. The two are separate views, so they have to be
// hidden, shown and framed together, here as in apply and layout.
void FenwaPickerBottomBar::buildDoneAndCount(const FenwaImagePickerOptions& options, const FenwaPickerBottomBarState& state)
{
    m_doneButton = tov::Button::create();
    m_doneButton->accessibilityIdentifier = "picker.done";
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_doneButton->addAction(run(m_actions.done), tov::ControlEventTouchUpInside);
    m_doneButton->setTitle(options.doneBtnTitleStr, tov::ControlStateNormal);
    m_doneButton->setTitle(options.doneBtnTitleStr, tov::ControlStateDisabled);
    m_doneButton->setTitleColor(options.oKButtonTitleColorNormal, tov::ControlStateNormal);
    m_doneButton->setTitleColor(options.oKButtonTitleColorDisabled, tov::ControlStateDisabled);
    m_doneButton->setEnabled(state.doneEnabled);

    m_numberImageView = tov::ImageView::create();
    m_numberImageView->setImage(options.photoNumberIconImage);
    m_numberImageView->setClipsToBounds(true);
    m_numberImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_numberImageView->setBackgroundColor(tov::Color::clear());
    m_numberImageView->setHidden(!state.countShown);
    m_numberLabel = tov::Label::create();
    m_numberLabel->accessibilityIdentifier = "picker.count";
    m_numberLabel->setFont(tov::Font::systemFont(15));
    m_numberLabel->setAdjustsFontSizeToFitWidth(true);
    m_numberLabel->setTextColor(tov::Color::white());
    m_numberLabel->setTextAlignment(tov::TextAlignment::Center);
    m_numberLabel->setText(state.countText);
    m_numberLabel->setHidden(!state.countShown);
    m_numberLabel->addGestureRecognizer(tov::TapGestureRecognizer::create([done = m_actions.done](tov::GestureRecognizer&) {
        if (done)
            done();
    }));
}

// Expects a complete state, since each call overwrites what the controls showed before, including
// a toggle flipped by hand. A caller that flips it must therefore carry the new wish into the next
// state.
void FenwaPickerBottomBar::apply(const FenwaPickerBottomBarState& state)
{
    m_previewButton->setEnabled(state.previewEnabled);
    m_doneButton->setEnabled(state.doneEnabled);
    m_numberImageView->setHidden(!state.countShown);
    m_numberLabel->setHidden(!state.countShown);
    m_numberLabel->setText(state.countText);
    if (m_originalPhotoButton) {
        m_originalPhotoButton->setEnabled(state.originalPhotoEnabled);
        m_originalPhotoButton->setSelected(state.originalPhotoSelected);
        m_originalPhotoLabel->setHidden(!state.originalPhotoSizeShown);
    }
}

bool FenwaPickerBottomBar::toggleOriginalPhoto()
{
    // With no toggle there is nothing to flip, and full images count as off.
    if (!m_originalPhotoButton)
        return false;
    m_originalPhotoButton->setSelected(!m_originalPhotoButton->isSelected());
    // Reads the value just flipped, so the size shows exactly while the toggle is on.
    m_originalPhotoLabel->setHidden(!m_originalPhotoButton->isSelected());
    return m_originalPhotoButton->isSelected();
}

void FenwaPickerBottomBar::setOriginalPhotoSize(const std::string& totalBytes)
{
    // Changes the text only, so a size arriving while the label is hidden does not reveal it.
    if (m_originalPhotoLabel)
        m_originalPhotoLabel->setText("(" + totalBytes + ")");
}

// The order of steps matters: the toggle is placed from Preview's right edge, the badge from
// Done's left edge, and the count from the badge's frame. Frames are relative to the bar, so top
// is used only for the bar itself.
void FenwaPickerBottomBar::layout(double width, double top, double height)
{
    m_view->setFrame({ 0, top, width, height });
    // A hidden Preview has zero width, which moves the toggle left to x = 10; a title 60 points
    // wide gives a width of 62 and puts the toggle at 72.
    m_previewButton->setFrame({ 10, 3, m_previewShown ? m_previewTitleWidth + 2 : 0, 44 });
    if (m_originalPhotoButton) {
        m_originalPhotoButton->setFrame({ FenwaLayout::fenwa_right(*m_previewButton), 0, m_fullTitleWidth + 56, 50 });
        // The label begins 10 points before the toggle's right edge and runs 70 points past it, so
        // clipping the button to its bounds would cut the size off.
        m_originalPhotoLabel->setFrame({ m_fullTitleWidth + 46, 0, 80, 50 });
    }
    // Brings back the title's natural width first, so that a minimum width set by an earlier
    // layout is not taken for it. In a 375-point bar a natural width of 60 puts Done at 375 - 60 -
    // 12 = 303 and the badge at 274.
    m_doneButton->sizeToFit();
    const double doneWidth = std::max(kMinimumButtonWidth, m_doneButton->frame().width());
    m_doneButton->setFrame({ width - m_doneButton->frame().width() - kButtonMargin, 0, doneWidth, 50 });
    m_numberImageView->setFrame({ FenwaLayout::fenwa_left(*m_doneButton) - kBadgeOffset, kBadgeTop, kBadgeSide, kBadgeSide });
    m_numberLabel->setFrame(m_numberImageView->frame());
    m_divideLine->setFrame({ 0, 0, width, 1 });
}

// Hands out the live views, not copies, so changes made through them show in the bar. The toggle
// and its label are null when the option is off.
FenwaImagePickerOptions::PhotoPickerPageViews FenwaPickerBottomBar::pageViews(std::shared_ptr<tov::CollectionView> collectionView) const
{
    return { .doneButton = m_doneButton,
        .collectionView = std::move(collectionView),
        .bottomToolBar = m_view,
        .previewButton = m_previewButton,
        .originalPhotoButton = m_originalPhotoButton,
        .originalPhotoLabel = m_originalPhotoLabel,
        .numberImageView = m_numberImageView,
        .numberLabel = m_numberLabel,
        .divideLine = m_divideLine };
}
