#pragma once

// The media picker's selection: the picked item models in selection order with their
// assets' local identifiers kept beside them (the cells number a selected item by its
// place in that list), and the assets a caller handed in, which become selected models
// of their own. Main thread only; the picker owns it.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"

#include <memory>
#include <string>
#include <vector>

class FenwaPickerSelection {
public:
    using AssetModel = std::shared_ptr<ZKOSFenwaAssetIccpModel>;
    using AssetModels = std::vector<AssetModel>;
    using Assets = std::vector<std::shared_ptr<const tov::PhotoAsset>>;

    const AssetModels& models() const { return m_models; }
    const std::vector<std::string>& assetIds() const { return m_assetIds; }
    const Assets& assets() const { return m_assets; }

    // The selected model of that asset, or null: a grid's model and the selection's may
    // be two objects of one asset.
    AssetModel modelOfAsset(const std::string& localIdentifier) const;

    // A model without an asset is not picked.
    void add(const AssetModel& model);
    // Removes that model object and the identifier beside it; a model that is not in
    // the selection changes nothing.
    void remove(const AssetModel& model);
    // Replaces the selection with new models of these assets (from the photo-library
    // service), marked selected, in the given order.
    void setAssets(Assets assets);

private:
    AssetModels m_models;
    std::vector<std::string> m_assetIds;
    Assets m_assets;
};
