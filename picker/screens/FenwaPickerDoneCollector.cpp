/*
 * Gathers one final photo per asset, in asset order whatever order the results arrive in, and
 * tells the caller when to finish. The first missing photo or the last filled slot ends the
 * collection, and later results are ignored.
 */
#include "picker/screens/FenwaPickerDoneCollector.h"

#include "platform/foundation/MainThread.h"

#include <utility>

FenwaPickerDoneCollector::FenwaPickerDoneCollector(std::vector<AssetPointer> assets)
    : m_assets(std::move(assets))
    , m_photos(m_assets.size())
    , m_infos(m_assets.size())
    , m_filled(m_assets.size(), false)
{
}

FenwaPickerDoneCollector::Outcome FenwaPickerDoneCollector::placeFinalResult(size_t slot, ImagePointer photo,
    std::optional<tov::RequestInfo> info)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerDoneCollector::placeFinalResult");
    if (m_ended || slot >= m_assets.size())
        return Outcome::Ignored;
    if (!photo) {
        m_ended = true;
        m_failedSlot = slot;
        return Outcome::Failed;
    }
    m_photos[slot] = std::move(photo);
    if (info)
        m_infos[slot] = std::move(info);
    // Counts a slot once: with 3 assets, results for slots 0, 0 and 2 still wait for slot 1.
    if (!m_filled[slot]) {
        m_filled[slot] = true;
        ++m_filledCount;
    }
    if (m_filledCount < m_assets.size())
        return Outcome::Waiting;
    m_ended = true;
    return Outcome::Complete;
}

bool FenwaPickerDoneCollector::progressShouldShowSyncAlert(double progress, bool alertExists)
{
    if (progress < 1) {
        // Clearing the flag holds back further alerts until some progress reaches 1 and sets it
        // again.
        if (m_alertFlag && !alertExists) {
            m_alertFlag = false;
            return true;
        }
        return false;
    }
    m_alertFlag = true;
    return false;
}

std::vector<tov::RequestInfo> FenwaPickerDoneCollector::infos() const
{
    std::vector<tov::RequestInfo> infos;
    for (const auto& info : m_infos) {
        // Slots without info are skipped, so positions here need not match the assets.
        if (info)
            infos.push_back(*info);
    }
    return infos;
}
