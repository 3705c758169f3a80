#pragma once

// The free-up help page, "How to free up storage space?": three numbered steps (pick
// the large video, compress and save it, delete the original and empty it from
// "Recently Deleted"), each beginning with its keycap digit, laid out by frames above
// the bottom banner. Pushed by the settings tab's free-space header; each visit makes
// a new page. Main thread only; the navigation stack holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

class ZKFreeUpEsmoViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKFreeUpEsmoViewController> create();
    std::string className() const override { return "ZKFreeUpEsmoViewController"; }

    // The page's elements, each made on first use.
    const std::shared_ptr<tov::ScrollView>& scrollView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::View>& lineView();
    const std::shared_ptr<tov::Label>& oneLabel();
    const std::shared_ptr<tov::Label>& twoLabel();
    const std::shared_ptr<tov::Label>& threeLabel();

    // The label's wrapped height at the view's width less the margins, plus 20.
    double heightForText(const tov::Label& label);

    void viewDidLoad() override;
    // Lays the content out by frames once the scroll view has its size for this pass.
    void viewDidLayoutSubviews() override;
    // The scroll view ends height points above the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

protected:
    ZKFreeUpEsmoViewController() = default;

private:
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::View> m_lineView;
    std::shared_ptr<tov::Label> m_oneLabel;
    std::shared_ptr<tov::Label> m_twoLabel;
    std::shared_ptr<tov::Label> m_threeLabel;
    std::shared_ptr<tov::LayoutConstraint> m_scrollViewBottomConstraint;
};
