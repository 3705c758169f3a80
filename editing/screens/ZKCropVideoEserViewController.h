#pragma once

// The crop screen: crops a video to a free or fixed aspect ratio. So far it records
// the video's file URL and the original file name it was handed and shows its title;
// the crop view and the export come with the editing screens. Main thread only; the
// home screen presents it inside a navigation controller.

#include "frame/ZKBaseViewController.h"

#include <memory>
#include <string>

class ZKCropVideoEserViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKCropVideoEserViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::string& currentURL() const { return m_currentURL; }
    void setCurrentURL(const std::string& value) { m_currentURL = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }

protected:
    ZKCropVideoEserViewController() = default;

private:
    std::string m_currentURL;
    std::string m_sourceFileName;
};
