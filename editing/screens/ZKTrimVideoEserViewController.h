#pragma once

// The trim screen: trims a video on its timeline and exports the range. So far it
// records what the home screen handed it (the video's file URL, the next-step type, the
// original file name and the library asset) and shows its title; the timeline and the
// export come with the editing screens. Main thread only; the home screen presents
// it inside a navigation controller.
// In its trim-range mode (the compress pages) it exports nothing: Done stops
// playback, dismisses the screen and tells the delegate, which reads startTime and
// stopTime; Cancel only dismisses. FIXME: the timeline that moves the range comes with
// the trim screen's own issue; until then the range stays 0 to 0, so Done removes any
// trim.

#include "frame/ZKBaseViewController.h"
#include "frame/ZKTrimRangeScreen.h"
#include "frame/ZKTrimVideoEserViewControllerDelegate.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKTrimVideoEserViewController : public ZKBaseViewController, public ZKTrimRangeScreen {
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
    bool isCompressTrim() const { return m_isCompressTrim; }
    void setIsCompressTrim(bool value) { m_isCompressTrim = value; }
    std::shared_ptr<ZKTrimVideoEserViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKTrimVideoEserViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The chosen range in seconds; both 0 until the range moves.
    double startTime() const override { return m_startTime; }
    double stopTime() const override { return m_stopTime; }

    // The trim-range mode's bar items.
    void onCompressTrimDoneButtonTouched();
    void onCompressTrimCancelButtonTouched();

protected:
    ZKTrimVideoEserViewController() = default;

private:
    std::string m_currentURL;
    int64_t m_nextType { 0 };
    std::string m_sourceFileName;
    std::shared_ptr<const tov::PhotoAsset> m_videoAsset;
    bool m_isCompressTrim { false };
    std::weak_ptr<ZKTrimVideoEserViewControllerDelegate> m_delegate;
    double m_startTime { 0 };
    double m_stopTime { 0 };
};
