#pragma once

// What the compress driver tells the screens about each item: start, progress (videos
// only), end with the finished model, or failure. Every method is optional (an empty
// default) and is called on the main queue, each call in a main-queue turn of its own.
// Observers register with the driver's addObserver and are held weakly.

#include <memory>

class ZKAssetEmslModel;
class ZKAssetModelCompressEocuUtil;

class ZKAssetModelCompressEocuUtilObserver {
public:
    virtual ~ZKAssetModelCompressEocuUtilObserver() = default;

    // The item's output path is in the model's destFilePath; the source is being fetched.
    virtual void assetCompressDidStartCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) { }
    // 0..1 of the video read so far.
    virtual void assetCompressWithProgress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, float) { }
    // The file at model->destFilePath is written; afterRealFileSize holds its size.
    virtual void assetCompressDidEndCompress(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&, const std::shared_ptr<ZKAssetEmslModel>&) { }
    // The item failed or was cancelled; no output file is left.
    virtual void assetCompressDidEndFailed(const std::shared_ptr<ZKAssetModelCompressEocuUtil>&) { }
};
