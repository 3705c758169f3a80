#pragma once

// The trim screen: trims a video on its timeline and exports the range. So far it
// records what the home screen handed it (the video's file URL, the next-step type, the
// original file name and the library asset) and shows its title; the timeline and the
// export come with the editing screens. Main thread only; the home screen presents
// it inside a navigation controller.

#include "frame/ZKBaseViewController.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKTrimVideoEserViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKTrimVideoEserViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::string& currentURL() const { return m_currentURL; }
    void setCurrentURL(const std::string& value) { m_currentURL = value; }
    int64_t nextType() const { return m_nextType; }
    void setNextType(int64_t value) { m_nextType = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }
    const std::shared_ptr<const tov::PhotoAsset>& videoAsset() const { return m_videoAsset; }
    void setVideoAsset(const std::shared_ptr<const tov::PhotoAsset>& value) { m_videoAsset = value; }

protected:
    ZKTrimVideoEserViewController() = default;

private:
    std::string m_currentURL;
    int64_t m_nextType { 0 };
    std::string m_sourceFileName;
    std::shared_ptr<const tov::PhotoAsset> m_videoAsset;
};
