/*
 * Builds a modal panel for typing a width and a height, and checks the input before handing it on.
 * Creation fills the panel, and showing it moves the focus. Each edit then goes through the
 * coupling handler, which turns text into a number and writes the other field while the ratio is
 * fixed. The OK button reads both fields afresh and checks them against the limits, whatever the
 * coupling wrote. Closing is the common end of the accept and cancel paths, and the delegate hears
 * of it last.
 */
#include "compression/screens/ZKCustomDimensionEmslDialog.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"

#include <cmath>
#include <limits>

namespace {

// The panel's measures, in points.
constexpr double kPanelWidth = 300;
constexpr double kPanelHeight = 240;
constexpr double kTitleHeight = 60;

// The English text serves as both lookup key and fallback, so changing a caption here also changes
// the key it is looked up by.
std::string appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::shared_ptr<tov::Label> makeLabel(const tov::Rect& frame, const std::string& text)
{
    auto label = tov::Label::create(frame);
    label->setText(text);
    label->setTextColor(tov::Color::darkGray());
    return label;
}

} // namespace

std::shared_ptr<ZKCustomDimensionEmslDialog> ZKCustomDimensionEmslDialog::create(Limits limits, bool fixAspectRatio,
    const std::string& widthText, const std::string& heightText)
{
    // The panel is built after the shared_ptr exists, not in the constructor:
    // createCustomDimensionView takes weak_from_this, which is still empty during construction and
    // would leave the field and button actions dead.
    auto dialog = std::shared_ptr<ZKCustomDimensionEmslDialog>(new ZKCustomDimensionEmslDialog(limits, fixAspectRatio));
    dialog->m_alertView = tov::CustomAlertView::create();
    dialog->m_alertView->setContainerView(dialog->createCustomDimensionView(widthText, heightText));
    // The order matters: customAlertViewButtonTouchUpInside takes index 1 as OK and any other
    // index as a cancel.
    dialog->m_alertView->buttonTitles = { ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
        ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("OK", "OK") };
    dialog->m_alertView->setDelegate(dialog);
    dialog->m_alertView->useMotionEffects = true;
    return dialog;
}

ZKCustomDimensionEmslDialog::ZKCustomDimensionEmslDialog(Limits limits, bool fixAspectRatio)
    : m_limits(limits)
    , m_fixAspectRatio(fixAspectRatio)
{
    // A zero side gives no finite ratio (w / 0) or a zero one, and either would write
    // nonsense or a division by zero into the other field.
    m_hasRatio = limits.width > 0 && limits.height > 0;
    // Without a ratio m_aspectRatio stays 0, and m_hasRatio keeps the edit handler from using it.
    // For 4000 x 3000 the ratio is about 1.3333.
    if (m_hasRatio)
        m_aspectRatio = static_cast<float>(static_cast<double>(limits.width) / static_cast<double>(limits.height));
}

std::shared_ptr<tov::View> ZKCustomDimensionEmslDialog::createCustomDimensionView(const std::string& widthText, const std::string& heightText)
{
    auto panel = tov::View::create({ 0, 0, kPanelWidth, kPanelHeight });
    auto title = makeLabel({ 0, 0, kPanelWidth, kTitleHeight }, appText("Customize"));
    title->setBackgroundColor(ZKColorConstructors::colorWithHexRGB("#2E73E8"));
    title->setTextColor(tov::Color::white());
    title->setTextAlignment(tov::TextAlignment::Center);
    panel->addSubview(title);
    panel->addSubview(makeLabel({ 25, 80, 100, 30 }, appText("Width")));
    panel->addSubview(makeLabel({ 150, 80, 100, 30 }, appText("Height")));

    // The dialog owns these controls and the controls keep their actions, so a shared_ptr captured
    // here would form a cycle and the dialog would never be freed.
    std::weak_ptr<ZKCustomDimensionEmslDialog> weak = weak_from_this();
    auto makeField = [&](double x, int tag, const std::string& text) {
        auto field = tov::TextField::create({ x, 125, 70, 35 });
        // The tags are 0 for width and 1 for height, but the handlers below tell the fields apart
        // by comparing pointers, not tags.
        field->tag = tag;
        field->keyboardType = tov::KeyboardType::NumberPad;
        field->setBorderStyle(tov::TextBorderStyle::RoundedRect);
        field->adjustsFontSizeToFitWidth = true;
        field->setBackgroundColor(tov::Color::white());
        field->setTextColor(tov::Color::darkGray());
        field->setText(text);
        field->addAction(
            [weak](tov::Control& control) {
                if (auto dialog = weak.lock())
                    dialog->handlerTextFieldEditingChanged(static_cast<tov::TextField&>(control));
            },
            tov::ControlEventEditingChanged);
        field->addAction(
            [weak](tov::Control& control) {
                if (auto dialog = weak.lock())
                    dialog->handlerTextFieldEditingDidEndOnExit(static_cast<tov::TextField&>(control));
            },
            tov::ControlEventEditingDidEndOnExit);
        panel->addSubview(field);
        return field;
    };
    m_widthTextField = makeField(25, 0, widthText);
    m_heightTextField = makeField(150, 1, heightText);

    m_radioButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
    m_radioButton->setFrame({ 25, 180, 30, 30 });
    m_radioButton->addAction(
        [weak](tov::Control&) {
            if (auto dialog = weak.lock())
                dialog->changeAspectRatio();
        },
        tov::ControlEventTouchUpInside);
    // Gives the button its first image from the flag passed at creation; without it the button
    // would stay blank until the first tap.
    updateLockAspectRatioButton();
    panel->addSubview(m_radioButton);
    // The caption starts 2 points right of the button: 25 + 30 + 2 = 57.
    auto ratioLabel = makeLabel({ m_radioButton->frame().maxX() + 2, 180, 200, 30 }, appText("Fixed aspect ratio"));
    ratioLabel->setAdjustsFontSizeToFitWidth(true);
    ratioLabel->setMinimumScaleFactor(0.3);
    panel->addSubview(ratioLabel);
    return panel;
}

void ZKCustomDimensionEmslDialog::show()
{
    TOV_ASSERT_MAIN_THREAD("ZKCustomDimensionEmslDialog::show");
    m_alertView->show();
    // The height field asks last, so it holds the focus, as each field asks as it is built.
    m_widthTextField->becomeFirstResponder();
    m_heightTextField->becomeFirstResponder();
}

void ZKCustomDimensionEmslDialog::changeAspectRatio()
{
    // Only the flag, the image and the delegate change here. The texts stay as they are, so after
    // fixing the ratio the fields are coupled from the next edit on.
    m_fixAspectRatio = !m_fixAspectRatio;
    updateLockAspectRatioButton();
    if (auto delegate = m_delegate.lock())
        delegate->customDimensionDialogDidChangeFixAspectRatio(m_fixAspectRatio);
}

void ZKCustomDimensionEmslDialog::updateLockAspectRatioButton()
{
    m_radioButton->setImage(tov::ImageResources::named(m_fixAspectRatio ? kFixedRatioSelectedImage : kFixedRatioUnselectedImage),
        tov::ControlStateNormal);
}

bool ZKCustomDimensionEmslDialog::isNum(const std::string& text)
{
    // An empty text runs through no step of the loop and returns true, so integerValueOfText tests
    // for it separately.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<int32_t> ZKCustomDimensionEmslDialog::integerValueOfText(const std::string& text)
{
    if (text.empty() || !isNum(text))
        return std::nullopt;
    // The sum is kept in 64 bits and checked after each digit, so it stays below ten times the
    // 32-bit maximum plus ten and can't overflow, however long the text is. "2147483647" passes,
    // while "2147483648" is refused at its last digit.
    int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<std::pair<int32_t, int32_t>> ZKCustomDimensionEmslDialog::acceptedSize(const std::string& widthText,
    const std::string& heightText, Limits limits)
{
    const auto width = integerValueOfText(widthText);
    const auto height = integerValueOfText(heightText);
    // Signs are refused as non-digits, so testing for 0 is enough to keep the numbers positive.
    // With limits 4000 x 3000, "4000" and "3000" pass, but "4001" or an empty field refuses the
    // pair. The ratio is not checked.
    if (!width || !height || *width == 0 || *height == 0 || *width > limits.width || *height > limits.height)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

std::string ZKCustomDimensionEmslDialog::heightTextForWidth(int32_t width, float aspectRatio)
{
    const float height = static_cast<float>(width) / aspectRatio;
    // A ratio of 0 gives infinity, or NaN for a width of 0, and converting either to an integer is
    // undefined.
    if (!std::isfinite(height))
        return "";
    // With a 1920 x 1080 photo, width 100 gives 56.25 and the text "56". Width 1 gives 0.5625,
    // which is cut to 0 and returned as an empty text.
    const auto value = static_cast<int64_t>(std::trunc(height));
    return value == 0 ? "" : std::to_string(value);
}

std::string ZKCustomDimensionEmslDialog::widthTextForHeight(int32_t height, float aspectRatio)
{
    // Zero is tested on the typed height, before the product. With a ratio of 1.5, height 101
    // gives 151.5 and the text "151".
    if (height == 0)
        return "";
    const float width = aspectRatio * static_cast<float>(height);
    return std::isfinite(width) ? std::to_string(static_cast<int64_t>(std::trunc(width))) : "";
}

void ZKCustomDimensionEmslDialog::handlerTextFieldEditingChanged(tov::TextField& field)
{
    if (!m_fixAspectRatio || !m_hasRatio)
        return;
    // A text that is no number couples like 0: the other side is emptied.
    const int32_t value = integerValueOfText(field.text()).value_or(0);
    // The written side is not held to the limits here; a typed width beyond the photo's yields a
    // height beyond it too, and acceptedSize refuses the pair on OK.
    if (&field == m_widthTextField.get())
        m_heightTextField->setText(heightTextForWidth(value, m_aspectRatio));
    else if (&field == m_heightTextField.get())
        m_widthTextField->setText(widthTextForHeight(value, m_aspectRatio));
}

void ZKCustomDimensionEmslDialog::handlerTextFieldEditingDidEndOnExit(tov::TextField& field)
{
    // Return in the width field moves on to the height field; in the height field nothing more is
    // done.
    if (&field == m_widthTextField.get())
        m_heightTextField->becomeFirstResponder();
}

void ZKCustomDimensionEmslDialog::customAlertViewButtonTouchUpInside(tov::CustomAlertView&, int index)
{
    if (index != 1) {
        close();
        return;
    }
    // Both texts are read at the tap, so the check covers what stands in the fields now. A refused
    // pair returns before close, which leaves the dialog open for another try.
    const auto size = acceptedSize(m_widthTextField->text(), m_heightTextField->text(), m_limits);
    if (!size) {
        showInvalidInput();
        return;
    }
    // Hold on: the receiver may drop the dialog while it is told.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->customDimensionDialogDidAcceptSize(size->first, size->second);
    close();
}

void ZKCustomDimensionEmslDialog::showInvalidInput()
{
    // The message goes over the inner dialog view if the alert has one, otherwise over the alert
    // view itself.
    auto hud = tov::ProgressHUD::showHUDAddedTo(m_alertView->dialogView() ? m_alertView->dialogView() : m_alertView, true);
    if (!hud)
        return;
    hud->setMode(tov::ProgressHUDMode::Text);
    hud->detailsLabel()->setText(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Invalid input", "Invalid input"));
    hud->bezelView()->setBackgroundColor(tov::Color::fromWhite(0, 0.1f));
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimatedAfterDelay(true, kInvalidInputSeconds);
}

void ZKCustomDimensionEmslDialog::close()
{
    // The receiver may let go of its last reference in customDimensionDialogDidClose, so this one
    // keeps the dialog alive until the method returns. The delegate is told last, when focus has
    // been given up and the alert told to close; on OK it has already received the size by then.
    auto self = shared_from_this();
    m_widthTextField->resignFirstResponder();
    m_heightTextField->resignFirstResponder();
    m_alertView->close();
    if (auto delegate = m_delegate.lock())
        delegate->customDimensionDialogDidClose();
}
