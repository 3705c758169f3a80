#pragma once

// The photo library of the device: a folder of media files plus an SQLite index in
// the device's photos/ folder. It answers fetches (synchronously, on the caller's
// thread, from any thread), keeps the app's access (authorisation, limited access),
// applies change blocks one at a time on its change queue, tells change observers on
// its observer queue, and simulates assets kept only in the cloud. One shared
// instance serves the app (sharedPhotoLibrary); tests open their own and share it.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/AuthorizationPrompt.h"
#include "platform/photos/ConfirmationPrompt.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/photos/PhotoLibraryConfiguration.h"
#include "platform/photos/internal/AssetQuery.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tov {

class ChangeTransaction;
class MediaProber;
class PhotoIndex;
struct PhotoChange;

namespace photos {
class AccessAuthorization;
class ChangeObserverRegistry;
class CloudStore;
}

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    static ErrorOr<std::shared_ptr<PhotoLibrary>> open(PhotoLibraryConfiguration configuration);
    ~PhotoLibrary();

    // The library the app's code reaches through the platform's class methods. Unless
    // one was set, it is the current device's library (Sandbox photos/ folder, device
    // settings), opened on first use and again when the current device changes;
    // nullptr (with a console line) when it cannot be opened.
    static std::shared_ptr<PhotoLibrary> sharedPhotoLibrary();
    // Why sharedPhotoLibrary() last gave nullptr (an index that cannot be read, a
    // folder that cannot be made), naming the file; nothing once it opened.
    static std::optional<Error> sharedPhotoLibraryOpenError();
    static void setSharedPhotoLibrary(std::shared_ptr<PhotoLibrary> library);
    // The current device's configuration. Device settings: photos_authorization
    // (not_determined, restricted, denied, authorized, limited), photos_limited_files,
    // photos_cloud_only_files ("*" for every file), photos_cloud_download_seconds,
    // photos_cloud_downloads_fail, app_name.
    static PhotoLibraryConfiguration deviceConfiguration();

    const PhotoLibraryConfiguration& configuration() const { return m_configuration; }

    // Access. The legacy status reads Limited as Authorized; the read-write level
    // reads it as Limited (4). The add-only level reads Limited as Authorized.
    AuthorizationStatus authorizationStatus() const;
    AuthorizationStatus authorizationStatusForAccessLevel(AccessLevel level) const;
    // Asks the prompt once however many callers ask at once; every handler is called
    // once with the answer, on the library's callback queue. With access already
    // decided the handler is called at once (on that queue) without asking. With no
    // prompt set, nobody can answer: the handlers get NotDetermined.
    void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    void requestAuthorizationForAccessLevel(AccessLevel level, std::function<void(AuthorizationStatus)> handler);
    void setAuthorizationPrompt(std::weak_ptr<AuthorizationPrompt> prompt);
    void setConfirmationPrompt(std::weak_ptr<ConfirmationPrompt> prompt);
    // What the system's settings do: changes the access and, for Limited, the assets
    // shared with the app. Observers are told.
    ErrorOr<void> setAuthorization(AuthorizationStatus status, const std::set<std::string>& allowedIdentifiers = {});

    // Runs changes on the change queue with a transaction open, applies what it
    // requested in one index transaction, tells observers, then calls completion on
    // the callback queue with success or the error.
    void performChanges(std::function<void()> changes, std::function<void(bool success, std::optional<Error> error)> completion);
    // The same, waiting for the outcome. Safe on the main thread (the main loop keeps
    // turning meanwhile, so a prompt can be answered) and inside a completion.
    ErrorOr<void> performChangesAndWait(std::function<void()> changes);
    // For the platform's own tools (the importer): applies changes without asking for
    // access or confirmation, as the system itself may.
    ErrorOr<void> performSystemChangesAndWait(std::function<void()> changes);

    void registerChangeObserver(std::weak_ptr<PhotoLibraryChangeObserver> observer);
    void unregisterChangeObserver(const PhotoLibraryChangeObserver* observer);

    // The cloud stand-in, as the system's settings would: keep an asset's file only
    // in the cloud (offloaded/) or bring it back.
    ErrorOr<void> setAssetCloudOnly(const std::string& localIdentifier, bool cloudOnly);

    // How many asset listings it answered, and how many of those on the main thread
    // (for tests and tuning: a screen that lists twice, or on main, shows here).
    uint64_t assetFetchCount() const { return m_assetFetches; }
    uint64_t mainThreadAssetFetchCount() const { return m_mainThreadAssetFetches; }

    // For the library's own classes (fetches, resources, requests, importer).
    FetchResult<PhotoAsset> fetchAssets(AssetQuery query);
    FetchResult<AssetCollection> fetchCollections(std::optional<AssetCollectionType> type, AssetCollectionSubtype subtype,
        const FetchOptions& options, const std::vector<std::string>& identifiers, const std::optional<std::string>& containingAsset);
    // The asset as it is now (not deleted), or nothing.
    std::optional<AssetRecord> currentRecord(const std::string& localIdentifier);
    // Where the asset's file lies now: media/ when local, offloaded/ when in the cloud.
    std::string storedFilePath(const AssetRecord& record) const;
    std::string thumbnailFolder() const;
    std::string stagingFolder() const;
    // Brings a cloud-only asset's file back (after a simulated download).
    ErrorOr<void> completeDownload(const std::string& localIdentifier);
    MediaProber& prober() { return *m_prober; }
    bool canRead() const;

    // Drops a reference on a global queue. Tasks on the library's own queues that hold
    // the library strongly end with this, so the library (and with it those queues) is
    // never destroyed by a task of one of its own queues.
    static void releaseOffLibraryQueues(std::shared_ptr<PhotoLibrary> library);

    // Queues: changes (serial), observers (serial), callbacks (serial; change
    // completions, authorisation answers and video results run there).
    std::shared_ptr<DispatchQueue> changeQueue() const { return m_changeQueue; }
    std::shared_ptr<DispatchQueue> callbackQueue() const { return m_callbackQueue; }

private:
    explicit PhotoLibrary(PhotoLibraryConfiguration configuration);
    ErrorOr<void> prepareOnOpen();
    ErrorOr<PhotoChange> apply(ChangeTransaction& transaction, bool asSystem);
    ErrorOr<void> ensureWriteAccess();
    ErrorOr<void> confirmDeletion(const std::vector<std::string>& identifiers);
    void runChanges(const std::function<void()>& changes, bool asSystem, std::function<void(ErrorOr<void>)> done);
    // Keeps the user's answer in the index on the change queue and tells observers.
    void storeAuthorization(const AuthorizationAnswer& answer, std::function<void()> kept);
    ErrorOr<void> writeAuthorization(AuthorizationStatus status, const std::set<std::string>& allowedIdentifiers);
    void notifyObservers(PhotoChange change);

    PhotoLibraryConfiguration m_configuration;
    std::unique_ptr<PhotoIndex> m_index;
    std::atomic<uint64_t> m_assetFetches { 0 };
    std::atomic<uint64_t> m_mainThreadAssetFetches { 0 };
    std::shared_ptr<MediaProber> m_prober;
    std::shared_ptr<DispatchQueue> m_changeQueue;
    std::shared_ptr<DispatchQueue> m_callbackQueue;
    // The work behind the face: access and its prompts, the observers, the cloud
    // stand-in (change queue only).
    std::shared_ptr<photos::AccessAuthorization> m_access;
    std::unique_ptr<photos::ChangeObserverRegistry> m_observers;
    std::unique_ptr<photos::CloudStore> m_cloud;
};

} // namespace tov
