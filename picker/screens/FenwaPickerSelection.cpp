#include "picker/screens/FenwaPickerSelection.h"

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include <algorithm>

void FenwaPickerSelection::add(const AssetModel& model)
{
    if (!model || !model->asset)
        return;
    m_models.push_back(model);
    m_assetIds.push_back(model->asset->localIdentifier);
}

void FenwaPickerSelection::remove(const AssetModel& model)
{
    // The identifier goes with its model, at the same place: a model that is not in the
    // selection (another model of the same asset) must not take an identifier out of
    // step with the models.
    auto it = std::find(m_models.begin(), m_models.end(), model);
    if (!model || it == m_models.end())
        return;
    const auto at = it - m_models.begin();
    m_models.erase(it);
    if (at < static_cast<std::ptrdiff_t>(m_assetIds.size()))
        m_assetIds.erase(m_assetIds.begin() + at);
}

void FenwaPickerSelection::setAssets(Assets assets)
{
    m_assets = std::move(assets);
    m_models.clear();
    m_assetIds.clear();
    auto manager = ZKOSFenwaImageIccpManager::manager();
    for (const auto& asset : m_assets) {
        if (!asset)
            continue;
        auto model = manager->createModelWithAsset(asset);
        model->isSelected = true;
        add(model);
    }
}

FenwaPickerSelection::AssetModel FenwaPickerSelection::modelOfAsset(const std::string& localIdentifier) const
{
    for (size_t index = 0; index < m_assetIds.size() && index < m_models.size(); ++index) {
        if (m_assetIds[index] == localIdentifier)
            return m_models[index];
    }
    return nullptr;
}
