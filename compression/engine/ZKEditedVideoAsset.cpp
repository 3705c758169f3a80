/*
 * Writes and looks up edit types through the shared registry table, which is asked for again on
 * every call, so a table that failed to open is tried anew next time. Errors stop here: they are
 * logged, an add answers nothing and a lookup falls back to kEditTypeNone.
 */
#include "compression/engine/ZKEditedVideoAsset.h"

#include "compression/engine/ZKEditedVideoAssetTable.h"
#include "platform/foundation/Log.h"

namespace {

void addRecord(const std::string& localIdentifier, int64_t editType)
{
    auto table = ZKEditedVideoAssetTable::shared();
    if (table.isError()) {
        tov::logLine("ZKEditedVideoAsset: " + table.error().toString());
        return;
    }
    ZKEditedVideoAsset record;
    record.assetId = localIdentifier;
    record.editType = editType;
    auto pk = table.value()->insert(record);
    if (pk.isError())
        tov::logLine("ZKEditedVideoAsset: " + pk.error().toString());
}

} // namespace

void ZKEditedVideoAsset::addCompressedVideoForId(const std::string& localIdentifier)
{
    addRecord(localIdentifier, kEditTypeCompressed);
}

void ZKEditedVideoAsset::addSplitVideoForId(const std::string& localIdentifier)
{
    addRecord(localIdentifier, kEditTypeSplit);
}

int64_t ZKEditedVideoAsset::editTypeForVideoAssetId(const std::string& localIdentifier)
{
    if (localIdentifier.empty())
        return kEditTypeNone;
    auto table = ZKEditedVideoAssetTable::shared();
    if (table.isError()) {
        tov::logLine("ZKEditedVideoAsset: " + table.error().toString());
        return kEditTypeNone;
    }
    // Two layers come back: the ErrorOr tells whether the query ran, the optional inside it
    // whether a row matched. An empty optional is a normal answer and is not logged.
    auto record = table.value()->firstWithAssetId(localIdentifier);
    if (record.isError()) {
        tov::logLine("ZKEditedVideoAsset: " + record.error().toString());
        return kEditTypeNone;
    }
    return record.value() ? record.value()->editType : kEditTypeNone;
}
