#pragma once

// The crop screen: plays one video with the crop view laid exactly over the picture,
// offers six aspect ratios in a bottom menu, and exports the video cut to the crop
// rectangle into Documents behind a waiting HUD, then pushes the edit result screen.
// Main thread only; the home screen presents it inside a navigation controller.

#include "frame/screen/ZKBaseViewController.h"

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class GestureRecognizer;
class ProgressHUD;
class ScrollView;
class VideoPlayerController;
class View;
}
class ZKCompositionEsecBuilderFactory;
class ZKCompositionEsecExporter;
class ZKCropEserImageView;
class ZKCropVideoEsecItem;
class ZKPlayerControlEoprView;
class ZKTimelineEsec;

class ZKCropVideoEserViewController : public ZKBaseViewController {
public:
    struct Ratio {
        const char* title;
        const char* icon;
        double ratio;
    };
    static const std::vector<Ratio>& ratios();

    static std::shared_ptr<ZKCropVideoEserViewController> create();

    // Inputs.
    const std::string& currentURL() const { return m_currentURL; }
    void setCurrentURL(const std::string& value) { m_currentURL = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }

    const std::shared_ptr<tov::VideoPlayerController>& player() const { return m_player; }
    const std::shared_ptr<tov::View>& containerView();
    const std::shared_ptr<ZKPlayerControlEoprView>& controlView();
    const std::shared_ptr<tov::View>& bottomToolView();
    const std::shared_ptr<tov::ScrollView>& menuScrollView();
    const std::shared_ptr<ZKCropEserImageView>& cropImageView();
    const std::vector<std::shared_ptr<ZKCropVideoEsecItem>>& videoItems() const { return m_videoItems; }
    const std::shared_ptr<ZKCompositionEsecExporter>& exporter() const { return m_exporter; }
    std::shared_ptr<tov::ProgressHUD> convertWaitingView() const { return m_convertWaitingView.lock(); }

    // The crop in pixels of the upright picture of naturalSize for a crop view of
    // viewWidth points showing content: one factor for both axes, clamped to the
    // picture and rounded to even integers.
    static tov::Rect pixelCropRect(const tov::Rect& content, double viewWidth, tov::Size naturalSize);

    bool needLoadAndShowBrimvaleBannerView() override { return false; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    void refreshToolSettings();
    void onMenuViewTaped(tov::GestureRecognizer& recognizer);
    void updateCropImageViewFrame();
    void onStartWorkBarItemTouched();

private:
    ZKCropVideoEserViewController() = default;
    std::shared_ptr<ZKCropVideoEserViewController> self();
    void showWaitingView();
    void hideWaitingView();
    // The picture's rectangle in the control view's coordinates; empty until known.
    tov::Rect pictureRect() const;
    void exportCompleted(const std::string& url, const std::optional<tov::Error>& error);

    std::string m_currentURL;
    std::string m_sourceFileName;
    std::shared_ptr<tov::VideoPlayerController> m_player;
    std::shared_ptr<tov::View> m_containerView;
    std::shared_ptr<ZKPlayerControlEoprView> m_controlView;
    std::shared_ptr<tov::View> m_bottomToolView;
    std::shared_ptr<tov::ScrollView> m_menuScrollView;
    std::shared_ptr<ZKCropEserImageView> m_cropImageView;
    std::weak_ptr<tov::ProgressHUD> m_convertWaitingView;
    std::vector<std::shared_ptr<ZKCropVideoEsecItem>> m_videoItems;
    std::shared_ptr<ZKTimelineEsec> m_currentTimeline;
    std::shared_ptr<ZKCompositionEsecBuilderFactory> m_factory;
    std::shared_ptr<ZKCompositionEsecExporter> m_exporter;
    // The player has reached ready-to-play: from then on the crop frame follows the picture.
    bool m_pictureReady { false };
};
