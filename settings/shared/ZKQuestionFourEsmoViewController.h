#pragma once

// Help page Four, "Need to specify an output format, codec, etc.?": what this app is
// good at, that the companion app Quennick offers every encoder setting, its picture,
// and a "Download" button that shows Quennick's page of the in-app store over this
// page. Laid out by frames above the bottom banner; on a tablet the picture is 500
// points wide and centred. Main thread only; the navigation stack holds it; it is the
// store screen's delegate while that screen is up.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/services/StoreProductViewControllerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

class ZKQuestionFourEsmoViewController : public ZKBaseViewController, public tov::StoreProductViewControllerDelegate {
public:
    static std::shared_ptr<ZKQuestionFourEsmoViewController> create();
    std::string className() const override { return "ZKQuestionFourEsmoViewController"; }

    // The page's elements, each made on first use.
    const std::shared_ptr<tov::ScrollView>& scrollView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::View>& lineView();
    const std::shared_ptr<tov::Label>& oneLabel();
    const std::shared_ptr<tov::Label>& twoLabel();
    const std::shared_ptr<tov::ImageView>& twoImageView();
    const std::shared_ptr<tov::Button>& downloadButton();

    // The label's wrapped height at the view's width less the margins, plus 20.
    double heightForText(const tov::Label& label);

    // Presents the store screen and asks it to load the companion app's page.
    void downloadButtonDidPress();
    void productViewControllerDidFinish(tov::StoreProductViewController& controller) override;

    void viewDidLoad() override;
    // Lays the content out by frames once the scroll view has its size for this pass.
    void viewDidLayoutSubviews() override;
    // The scroll view ends height points above the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

protected:
    ZKQuestionFourEsmoViewController() = default;

private:
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::View> m_lineView;
    std::shared_ptr<tov::Label> m_oneLabel;
    std::shared_ptr<tov::Label> m_twoLabel;
    std::shared_ptr<tov::ImageView> m_twoImageView;
    std::shared_ptr<tov::Button> m_downloadButton;
    std::shared_ptr<tov::LayoutConstraint> m_scrollViewBottomConstraint;
};
