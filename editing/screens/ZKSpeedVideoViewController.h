#pragma once

// The speed screen: re-times a video between 0.1x and 10x. So far it records the
// video's file URL and the asset model of the library asset it was handed and shows
// its title; the speed controls and the export come with the editing screens. Main
// thread only; the home screen presents it inside a navigation controller.

#include "compression/engine/ZKAssetEmslModel.h"
#include "frame/ZKBaseViewController.h"

#include <memory>
#include <string>

class ZKSpeedVideoViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKSpeedVideoViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::string& videoURL() const { return m_videoURL; }
    void setVideoURL(const std::string& value) { m_videoURL = value; }
    const std::shared_ptr<ZKAssetEmslModel>& assetModel() const { return m_assetModel; }
    void setAssetModel(const std::shared_ptr<ZKAssetEmslModel>& value) { m_assetModel = value; }

protected:
    ZKSpeedVideoViewController() = default;

private:
    std::string m_videoURL;
    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
};
