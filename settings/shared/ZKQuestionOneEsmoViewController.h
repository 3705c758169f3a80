#pragma once

// Help page One, "How to free up storage space quickly?": a scrolling page with the
// bold title, a separator, one text and the two "Recently Deleted" guide pictures,
// laid out by frames (pictures at most 350 points wide, at x = 40), above the bottom
// banner. Page Two is this page with another title. Pushed by the question list and
// by the compression screens when space runs out; each visit makes a new page.
// Main thread only; the navigation stack holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

class ZKQuestionOneEsmoViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKQuestionOneEsmoViewController> create();
    std::string className() const override { return "ZKQuestionOneEsmoViewController"; }

    // The page's elements, each made on first use.
    const std::shared_ptr<tov::ScrollView>& scrollView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::View>& lineView();
    const std::shared_ptr<tov::Label>& oneLabel();
    const std::shared_ptr<tov::ImageView>& oneImageView();
    const std::shared_ptr<tov::ImageView>& twoImageView();

    // The label's wrapped height at the view's width less the margins, plus 20.
    double heightForText(const tov::Label& label);

    void viewDidLoad() override;
    // Lays the content out by frames once the scroll view has its size for this pass.
    void viewDidLayoutSubviews() override;
    // The scroll view ends height points above the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

protected:
    ZKQuestionOneEsmoViewController() = default;
    // The page's title text.
    virtual std::string pageTitle() const;

private:
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::View> m_lineView;
    std::shared_ptr<tov::Label> m_oneLabel;
    std::shared_ptr<tov::ImageView> m_oneImageView;
    std::shared_ptr<tov::ImageView> m_twoImageView;
    std::shared_ptr<tov::LayoutConstraint> m_scrollViewBottomConstraint;
};
