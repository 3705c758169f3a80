#pragma once

// Help page Three, "How to Reduce video File Size Without Losing Quality？": the
// recommended compress settings in a text, the settings guide picture, and a note on
// fast motion, laid out by frames above the bottom banner. Pushed by the question list
// and by the compress screen's help button; each visit makes a new page.
// Main thread only; the navigation stack holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

class ZKQuestionThreeEsmoViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKQuestionThreeEsmoViewController> create();
    std::string className() const override { return "ZKQuestionThreeEsmoViewController"; }

    // The page's elements, each made on first use.
    const std::shared_ptr<tov::ScrollView>& scrollView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::View>& lineView();
    const std::shared_ptr<tov::Label>& oneLabel();
    const std::shared_ptr<tov::ImageView>& oneImageView();
    const std::shared_ptr<tov::Label>& twoLabel();

    // The label's wrapped height at the view's width less the margins, plus 20.
    double heightForText(const tov::Label& label);

    void viewDidLoad() override;
    // Lays the content out by frames once the scroll view has its size for this pass.
    void viewDidLayoutSubviews() override;
    // The scroll view ends height points above the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

protected:
    ZKQuestionThreeEsmoViewController() = default;

private:
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::View> m_lineView;
    std::shared_ptr<tov::Label> m_oneLabel;
    std::shared_ptr<tov::ImageView> m_oneImageView;
    std::shared_ptr<tov::Label> m_twoLabel;
    std::shared_ptr<tov::LayoutConstraint> m_scrollViewBottomConstraint;
};
