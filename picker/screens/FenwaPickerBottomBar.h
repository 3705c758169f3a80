#pragma once

// The photo grid's bottom bar as views: a divider along its top, Preview, the optional
// Full image toggle with the picked items' size inside it, Done, and the count badge
// with its label (a tap on the count also means Done). Built once from the picker's
// options, it shows whatever FenwaPickerBottomBarState it is handed and lays itself
// out for the grid's width; what the buttons do is the grid's. Main thread only; the
// grid owns it and its view.

#include "picker/screens/FenwaImagePickerOptions.h"
#include "picker/screens/FenwaPickerBottomBarState.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class FenwaPickerBottomBar {
public:
    struct Actions {
        std::function<void()> preview;
        std::function<void()> originalPhoto;
        std::function<void()> done;
    };

    // The bar's height above the safe area.
    static constexpr double kHeight = 50;

    static std::unique_ptr<FenwaPickerBottomBar> create(const FenwaImagePickerOptions& options, bool selectOriginalPhoto,
        const FenwaPickerBottomBarState& state, bool darkStyle, Actions actions);

    void apply(const FenwaPickerBottomBarState& state);
    // Flips the Full image toggle (when there is one) and answers whether it is now on.
    bool toggleOriginalPhoto();
    // The picked items' size beside Full image.
    void setOriginalPhotoSize(const std::string& totalBytes);
    // Lays the bar out at the foot of a view this wide, its top at top.
    void layout(double width, double top, double height);

    FenwaImagePickerOptions::PhotoPickerPageViews pageViews(std::shared_ptr<tov::CollectionView> collectionView) const;
    const std::shared_ptr<tov::View>& view() const { return m_view; }
    const std::shared_ptr<tov::Button>& previewButton() const { return m_previewButton; }
    const std::shared_ptr<tov::Button>& originalPhotoButton() const { return m_originalPhotoButton; }
    const std::shared_ptr<tov::Label>& originalPhotoLabel() const { return m_originalPhotoLabel; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<tov::ImageView>& numberImageView() const { return m_numberImageView; }
    const std::shared_ptr<tov::Label>& numberLabel() const { return m_numberLabel; }

private:
    FenwaPickerBottomBar() = default;
    void buildPreview(const FenwaImagePickerOptions& options, const FenwaPickerBottomBarState& state);
    void buildOriginalPhoto(const FenwaImagePickerOptions& options, bool selectOriginalPhoto, const FenwaPickerBottomBarState& state);
    void buildDoneAndCount(const FenwaImagePickerOptions& options, const FenwaPickerBottomBarState& state);

    Actions m_actions;
    // Widths of the titles, measured once: the titles do not change after the bar is built.
    double m_previewTitleWidth { 0 };
    double m_fullTitleWidth { 0 };
    bool m_previewShown { false };

    std::shared_ptr<tov::View> m_view;
    std::shared_ptr<tov::Button> m_previewButton;
    std::shared_ptr<tov::Button> m_originalPhotoButton;
    std::shared_ptr<tov::Label> m_originalPhotoLabel;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::ImageView> m_numberImageView;
    std::shared_ptr<tov::Label> m_numberLabel;
    std::shared_ptr<tov::View> m_divideLine;
};
