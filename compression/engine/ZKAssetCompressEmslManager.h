#pragma once

// The preview driver: re-encodes the first seconds of one picked video with its
// model's settings into the caches work folder "Skerrow", so the compress screen can
// play a sample before the real compression. One shared instance; requests come from
// the main thread, the work runs on the photo library's and the session's threads,
// and each preview owns its session until the export ends. Observers (ZKObservable,
// main thread only) hear the start synchronously inside the request and the end or
// failure in one main-queue turn, in registration order; an observer freed meanwhile
// is skipped, and observers may add or remove observers from a call.

#include "compression/engine/ZKAssetCompressEmslManagerObserver.h"
#include "frame/base/ZKObservable.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class Asset;
}
class ZKAssetEmslModel;
class ZKOSKRAVAssetExportCataSession;

class ZKAssetCompressEmslManager final : public ZKObservable<ZKAssetCompressEmslManagerObserver>,
                                         public std::enable_shared_from_this<ZKAssetCompressEmslManager> {
public:
    // The caches work folder's name.
    static constexpr const char* kWorkFolderName = "Skerrow";

    static std::shared_ptr<ZKAssetCompressEmslManager> shareInstance();
    // A manager of its own (tests); the app uses shareInstance().
    static std::shared_ptr<ZKAssetCompressEmslManager> create();

    // Starts a preview of the first seconds (at least 1) of the model's video. Main
    // thread; returns at once. A model without output size or bit rate does nothing.
    void compressBrimvaleAndTrimVideoAssetModelSeconds(const std::shared_ptr<ZKAssetEmslModel>& model, int64_t seconds);

    static std::string fileTypeFromFileExtension(const std::string& extension);
    // True for errors of the domains "CKErrorDomain" and "CloudPhotoLibraryErrorDomain".
    static bool isICloudSyncError(const std::optional<tov::Error>& error);

    // The compress driver's settings with the preview's differences: the first
    // seconds (or the whole asset when shorter), frame rate 30 only for 0, and only
    // the bit rate and profile level as compression properties.
    static void configureSessionForModel(ZKOSKRAVAssetExportCataSession& session, const ZKAssetEmslModel& model,
        const std::string& outputPath, int64_t seconds, bool preserveHDR);

private:
    ZKAssetCompressEmslManager() = default;

    void sourceArrived(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path, int64_t seconds,
        std::shared_ptr<tov::Asset> media);
    // One main-queue turn calling every observer.
    void announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, bool written);
};
