#pragma once

// The split screen: cuts a video into segments at markers or every few seconds. So
// far it records what the home screen handed it (the playable video, its file URL,
// the original file name and an asset model of the library asset) and shows its
// title; the timeline and the split come with the editing screens. Main thread only;
// the home screen creates it and pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "frame/ZKBaseViewController.h"
#include "platform/media/Asset.h"

#include <memory>
#include <string>

class ZKOSSplitVideoViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKOSSplitVideoViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::shared_ptr<tov::Asset>& asset() const { return m_asset; }
    void setAsset(const std::shared_ptr<tov::Asset>& value) { m_asset = value; }
    const std::string& url() const { return m_url; }
    void setUrl(const std::string& value) { m_url = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }
    const std::shared_ptr<ZKAssetEmslModel>& zkAssetModel() const { return m_zkAssetModel; }
    void setZkAssetModel(const std::shared_ptr<ZKAssetEmslModel>& value) { m_zkAssetModel = value; }

protected:
    ZKOSSplitVideoViewController() = default;

private:
    std::shared_ptr<tov::Asset> m_asset;
    std::string m_url;
    std::string m_sourceFileName;
    std::shared_ptr<ZKAssetEmslModel> m_zkAssetModel;
};
