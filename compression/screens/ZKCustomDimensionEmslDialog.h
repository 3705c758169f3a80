#pragma once

// The custom-size dialog of the single and batch image screens: a modal alert with a
// "Customize" title bar, width and height fields (digits only), a fixed-ratio toggle,
// and Cancel / OK. While the ratio is fixed, typing in one field rewrites the other
// from the first photo's ratio (single precision, cut toward zero). OK accepts only
// two whole numbers from 1 up to the first photo's sides and hands them to onAccepted,
// then closes; anything else shows "Invalid input" over the still open dialog for 2 s.
// A photo with a zero side has no ratio, so nothing is coupled.
// Main thread only; the screen owns the dialog while it exists.

#include "compression/screens/ZKCustomDimensionEmslDialogDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/TextField.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZKCustomDimensionEmslDialog : public tov::CustomAlertViewDelegate,
                                    public std::enable_shared_from_this<ZKCustomDimensionEmslDialog> {
public:
    static constexpr double kInvalidInputSeconds = 2;
    static constexpr const char* kFixedRatioSelectedImage = "zkos_eoes_fixed_ratio_selected";
    static constexpr const char* kFixedRatioUnselectedImage = "zkos_eoes_fixed_ratio_unselected";

    // The first photo's pixel size bounds the custom size and gives the ratio.
    struct Limits {
        int32_t width { 0 };
        int32_t height { 0 };
    };
    // The dialog, filled with the two texts, not yet shown.
    static std::shared_ptr<ZKCustomDimensionEmslDialog> create(Limits limits, bool fixAspectRatio, const std::string& widthText,
        const std::string& heightText);

    void setDelegate(std::weak_ptr<ZKCustomDimensionEmslDialogDelegate> delegate) { m_delegate = std::move(delegate); }

    void show();
    bool fixAspectRatio() const { return m_fixAspectRatio; }
    // The first photo's width over its height in single precision, as the coupling uses it.
    float originalPictureAspectRatio() const { return m_aspectRatio; }

    const std::shared_ptr<tov::CustomAlertView>& alertView() const { return m_alertView; }
    const std::shared_ptr<tov::TextField>& widthTextField() const { return m_widthTextField; }
    const std::shared_ptr<tov::TextField>& heightTextField() const { return m_heightTextField; }
    const std::shared_ptr<tov::Button>& radioButton() const { return m_radioButton; }

    void changeAspectRatio();
    void updateLockAspectRatioButton();
    void handlerTextFieldEditingChanged(tov::TextField& field);
    void handlerTextFieldEditingDidEndOnExit(tov::TextField& field);
    void customAlertViewButtonTouchUpInside(tov::CustomAlertView& alert, int index) override;

    // Only decimal digits (the empty text counts).
    static bool isNum(const std::string& text);
    // The whole number the text holds: digits only and within 32 bits; nothing otherwise.
    static std::optional<int32_t> integerValueOfText(const std::string& text);
    // The size OK accepts: two numbers from 1 up to the limits.
    static std::optional<std::pair<int32_t, int32_t>> acceptedSize(const std::string& widthText, const std::string& heightText, Limits limits);
    // The coupled side ("" for none) for a typed width or height.
    static std::string heightTextForWidth(int32_t width, float aspectRatio);
    static std::string widthTextForHeight(int32_t height, float aspectRatio);

private:
    ZKCustomDimensionEmslDialog(Limits limits, bool fixAspectRatio);
    std::shared_ptr<tov::View> createCustomDimensionView(const std::string& widthText, const std::string& heightText);
    void showInvalidInput();
    void close();

    std::weak_ptr<ZKCustomDimensionEmslDialogDelegate> m_delegate;
    Limits m_limits;
    float m_aspectRatio { 0 };
    bool m_hasRatio { false };
    bool m_fixAspectRatio { true };
    std::shared_ptr<tov::CustomAlertView> m_alertView;
    std::shared_ptr<tov::TextField> m_widthTextField;
    std::shared_ptr<tov::TextField> m_heightTextField;
    std::shared_ptr<tov::Button> m_radioButton;
};
