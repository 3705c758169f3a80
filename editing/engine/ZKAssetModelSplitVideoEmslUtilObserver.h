#pragma once

// What the split exporter tells the split screen about each segment: start, progress,
// then exactly one end (the segment model, its destFilePath the written file and its
// afterRealFileSize that file's size) or failure. Every method is optional (an empty
// default) and is called on the main queue, each call in a main-queue turn of its own.
// Observers register with the exporter's addObserver and are held weakly.

#include <memory>

class ZKAssetEmslModel;
class ZKAssetModelSplitVideoEmslUtil;

class ZKAssetModelSplitVideoEmslUtilObserver {
public:
    virtual ~ZKAssetModelSplitVideoEmslUtilObserver() = default;

    // The segment's export begins; its path is in the model's destFilePath.
    virtual void assetModelSplitDidStart(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&) { }
    // 0..1 of the current segment.
    virtual void assetModelSplitWithProgress(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, float) { }
    virtual void assetModelSplitDidEnd(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, const std::shared_ptr<ZKAssetEmslModel>&) { }
    // The segment could not be written; no file is left.
    virtual void assetModelSplitDidEndFailed(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&) { }
};
