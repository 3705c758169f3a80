#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemText.h"
#include "platform/photos/DefaultMediaProber.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/LibraryRecovery.h"
#include "platform/photos/internal/PhotoIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace tov {

namespace {

constexpr const char* kAuthorizationKey = "authorizationStatus";

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<PhotoLibrary>& sharedLibrary()
{
    static std::shared_ptr<PhotoLibrary> library;
    return library;
}
// Whether the shared library was opened from the current device (and so follows it).
bool& sharedLibraryFollowsDevice()
{
    static bool follows = false;
    return follows;
}

// Why the current device's library could not be opened, the last time it was tried.
// Guarded by sharedMutex().
std::optional<Error>& sharedOpenError()
{
    static std::optional<Error> error;
    return error;
}

double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct SmartAlbum {
    AssetCollectionSubtype subtype;
    // English; shown in the system's language (smartAlbumTitle).
    const char* title;
};
// The smart albums in the order the library lists them.
constexpr SmartAlbum kSmartAlbums[] = {
    { AssetCollectionSubtype::SmartAlbumUserLibrary, "Recents" },
    { AssetCollectionSubtype::SmartAlbumVideos, "Videos" },
    { AssetCollectionSubtype::SmartAlbumFavorites, "Favorites" },
    { AssetCollectionSubtype::SmartAlbumRecentlyAdded, "Recently Added" },
    { AssetCollectionSubtype::SmartAlbumAllHidden, "Hidden" },
    { AssetCollectionSubtype::SmartAlbumRecentlyDeleted, "Recently Deleted" },
};

// Smart albums have fixed identifiers, so they stay the same across restarts.
std::string smartAlbumIdentifier(AssetCollectionSubtype subtype)
{
    char text[64];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012lld/L0/040", static_cast<long long>(subtype));
    return text;
}

// A smart album's name in the system's language.
std::string smartAlbumTitle(AssetCollectionSubtype subtype)
{
    switch (subtype) {
    case AssetCollectionSubtype::SmartAlbumUserLibrary:
        return SystemText::localized("Recents");
    case AssetCollectionSubtype::SmartAlbumVideos:
        return SystemText::localized("Videos");
    case AssetCollectionSubtype::SmartAlbumFavorites:
        return SystemText::localized("Favorites");
    case AssetCollectionSubtype::SmartAlbumRecentlyAdded:
        return SystemText::localized("Recently Added");
    case AssetCollectionSubtype::SmartAlbumAllHidden:
        return SystemText::localized("Hidden");
    case AssetCollectionSubtype::SmartAlbumRecentlyDeleted:
        return SystemText::localized("Recently Deleted");
    default:
        break;
    }
    for (const auto& album : kSmartAlbums) {
        if (album.subtype == subtype)
            return album.title;
    }
    return {};
}

std::optional<AssetCollectionSubtype> smartAlbumForIdentifier(const std::string& identifier)
{
    for (const auto& album : kSmartAlbums) {
        if (smartAlbumIdentifier(album.subtype) == identifier)
            return album.subtype;
    }
    return std::nullopt;
}

} // namespace

PhotoLibrary::PhotoLibrary(PhotoLibraryConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_changeQueue(DispatchQueue::createSerial("com.tovanique.photos.changes"))
    , m_observerQueue(DispatchQueue::createSerial("com.tovanique.photos.observers"))
    , m_callbackQueue(DispatchQueue::createSerial("com.tovanique.photos.callbacks"))
{
    m_prober = m_configuration.prober ? m_configuration.prober : std::make_shared<DefaultMediaProber>();
}

PhotoLibrary::~PhotoLibrary() = default;

ErrorOr<std::shared_ptr<PhotoLibrary>> PhotoLibrary::open(PhotoLibraryConfiguration configuration)
{
    if (configuration.rootPath.empty())
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidParameter, "The photo library needs a folder.");
    auto library = std::shared_ptr<PhotoLibrary>(new PhotoLibrary(std::move(configuration)));
    TRY(library->prepareOnOpen());
    return library;
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedPhotoLibrary()
{
    std::lock_guard lock(sharedMutex());
    auto& library = sharedLibrary();
    if (library && !sharedLibraryFollowsDevice())
        return library;
    std::string root = Sandbox::current()->photosDirectory().string();
    if (library && library->configuration().rootPath == root)
        return library;
    auto configuration = deviceConfiguration();
    auto opened = open(configuration);
    if (opened.isError()) {
        logLine("PhotoLibrary: cannot open the photo library at " + root + ": " + opened.error().toString());
        sharedOpenError() = opened.releaseError();
        library = nullptr;
        return nullptr;
    }
    sharedOpenError().reset();
    library = opened.releaseValue();
    sharedLibraryFollowsDevice() = true;
    return library;
}

std::optional<Error> PhotoLibrary::sharedPhotoLibraryOpenError()
{
    std::lock_guard lock(sharedMutex());
    return sharedOpenError();
}

void PhotoLibrary::setSharedPhotoLibrary(std::shared_ptr<PhotoLibrary> library)
{
    std::lock_guard lock(sharedMutex());
    sharedLibraryFollowsDevice() = false;
    sharedOpenError().reset();
    sharedLibrary() = std::move(library);
}

void PhotoLibrary::releaseOffLibraryQueues(std::shared_ptr<PhotoLibrary> library)
{
    if (library)
        DispatchQueue::global()->async([library = std::move(library)]() mutable { library.reset(); });
}

PhotoLibraryConfiguration PhotoLibrary::deviceConfiguration()
{
    auto settings = DeviceSettings::current();
    PhotoLibraryConfiguration configuration;
    configuration.rootPath = Sandbox::current()->photosDirectory().string();
    static const std::map<std::string, AuthorizationStatus> kStatuses {
        { "not_determined", AuthorizationStatus::NotDetermined },
        { "restricted", AuthorizationStatus::Restricted },
        { "denied", AuthorizationStatus::Denied },
        { "authorized", AuthorizationStatus::Authorized },
        { "limited", AuthorizationStatus::Limited },
    };
    std::string status = settings->string("photos_authorization", "authorized");
    if (auto it = kStatuses.find(status); it != kStatuses.end())
        configuration.initialAuthorization = it->second;
    else
        logLine("PhotoLibrary: unknown photos_authorization \"" + status + "\"; using authorized");
    for (const auto& name : settings->stringList("photos_limited_files"))
        configuration.limitedOriginalFilenames.insert(name);
    for (const auto& name : settings->stringList("photos_cloud_only_files")) {
        if (name == "*")
            configuration.cloudOnlyEverything = true;
        else
            configuration.cloudOnlyOriginalFilenames.insert(name);
    }
    configuration.cloudDownloadSeconds = std::max(0.0, settings->number("photos_cloud_download_seconds", configuration.cloudDownloadSeconds));
    configuration.cloudDownloadsFail = settings->boolean("photos_cloud_downloads_fail", false);
    // The system names the app that asks as the app's own bundle names it.
    if (auto displayName = Bundle::main()->displayName(); !displayName.empty())
        configuration.applicationName = displayName;
    configuration.applicationName = settings->string("app_name", configuration.applicationName);
    return configuration;
}

ErrorOr<void> PhotoLibrary::prepareOnOpen()
{
    const auto& root = m_configuration.rootPath;
    for (const char* folder : { "/media", "/offloaded", "/thumbnails", "/tmp" })
        TRY(photos::makeFolder(root + folder));
    auto index = PhotoIndex::open(root + "/Photos.sqlite");
    if (index.isError()) {
        // Never rebuilt over: the file may still hold what a repair tool could save.
        Error error = Error::make(kPhotosErrorDomain, PhotosErrorCode::LibraryVolumeOffline,
            "The photo library's index " + root + "/Photos.sqlite cannot be used (" + index.error().localizedDescription()
                + "). No media file was touched; with the index moved away, the library is rebuilt from its media files.");
        error.underlying = std::make_shared<Error>(index.releaseError());
        return error;
    }
    m_index = index.releaseValue();

    // Leftovers of changes whose process was killed go; stored files no row names
    // (a lost or emptied index) come back as items. See LibraryRecovery.
    auto recovered = TRY(photos::LibraryRecovery::run(*m_index, root, *m_prober));
    if (recovered.filesTakenBack)
        logLine("PhotoLibrary: " + std::to_string(recovered.filesTakenBack) + " media files in " + root + " were missing from its index; they are back as items");
    if (recovered.filesLeftAlone)
        logLine("PhotoLibrary: left alone " + std::to_string(recovered.filesLeftAlone) + " files in " + root + " that are not photos or videos the library can take");

    // Recently Deleted keeps items for a while, then they go for good.
    ChangeTransaction expired;
    for (const auto& record : TRY(m_index->deletedBefore(wallNow() - m_configuration.recentlyDeletedRetentionSeconds)))
        expired.deletedAssets.push_back(record.localIdentifier);
    TRY(apply(expired, true));

    AuthorizationStatus status = m_configuration.initialAuthorization;
    if (status == AuthorizationStatus::NotDetermined) {
        if (auto stored = TRY(m_index->metaValue(kAuthorizationKey)))
            status = static_cast<AuthorizationStatus>(std::stoll(*stored));
    }
    if (status == AuthorizationStatus::Limited && !m_configuration.limitedOriginalFilenames.empty()) {
        std::set<std::string> wanted;
        for (const auto& name : m_configuration.limitedOriginalFilenames)
            wanted.insert(photos::toLower(name));
        AssetQuery everything;
        everything.options.includeHiddenAssets = true;
        for (const auto& record : TRY(m_index->fetchAssets(everything))) {
            if (wanted.count(photos::toLower(record.originalFilename)))
                TRY(m_index->addAllowedIdentifier(record.localIdentifier));
        }
    }
    m_status = status;
    return applyCloudSettings();
}

ErrorOr<void> PhotoLibrary::applyCloudSettings()
{
    std::set<std::string> cloudNames;
    for (const auto& name : m_configuration.cloudOnlyOriginalFilenames)
        cloudNames.insert(photos::toLower(name));
    AssetQuery everything;
    everything.options.includeHiddenAssets = true;
    for (auto record : TRY(m_index->fetchAssets(everything))) {
        bool wanted = m_configuration.cloudOnlyEverything || cloudNames.count(photos::toLower(record.originalFilename));
        if (wanted != record.cloudOnly)
            TRY(setStoredInCloud(record, wanted));
    }
    return {};
}

ErrorOr<void> PhotoLibrary::moveStoredFile(const AssetRecord& record, bool toCloud)
{
    std::string media = m_configuration.rootPath + "/media/" + record.storedFilename;
    std::string offloaded = m_configuration.rootPath + "/offloaded/" + record.storedFilename;
    return toCloud ? photos::moveFile(media, offloaded) : photos::moveFile(offloaded, media);
}

ErrorOr<void> PhotoLibrary::setStoredInCloud(AssetRecord record, bool cloudOnly)
{
    // Under the index's write lock, so another process never sees the file moved and
    // its row not yet changed; a kill in between is mended by the next open.
    TRY(m_index->begin());
    if (auto moved = moveStoredFile(record, cloudOnly); moved.isError()) {
        m_index->rollback();
        return moved;
    }
    record.cloudOnly = cloudOnly;
    auto result = m_index->updateAsset(record);
    if (!result.isError())
        result = m_index->commit();
    if (result.isError()) {
        (void)moveStoredFile(record, !cloudOnly);
        m_index->rollback();
    }
    return result;
}

std::string PhotoLibrary::storedFilePath(const AssetRecord& record) const
{
    return m_configuration.rootPath + (record.cloudOnly ? "/offloaded/" : "/media/") + record.storedFilename;
}

std::string PhotoLibrary::thumbnailFolder() const { return m_configuration.rootPath + "/thumbnails"; }
std::string PhotoLibrary::stagingFolder() const { return m_configuration.rootPath + "/tmp"; }

// MARK: Access

AuthorizationStatus PhotoLibrary::statusForLevel(AuthorizationStatus status, std::optional<AccessLevel> level)
{
    if (status == AuthorizationStatus::Limited && level != AccessLevel::ReadWrite)
        return AuthorizationStatus::Authorized;
    return status;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return statusForLevel(m_status, std::nullopt);
}

AuthorizationStatus PhotoLibrary::authorizationStatusForAccessLevel(AccessLevel level) const
{
    std::lock_guard lock(m_mutex);
    return statusForLevel(m_status, level);
}

bool PhotoLibrary::canRead() const
{
    std::lock_guard lock(m_mutex);
    return m_status == AuthorizationStatus::Authorized || m_status == AuthorizationStatus::Limited;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler)
{
    requestAccess(std::nullopt, std::move(handler));
}

void PhotoLibrary::requestAuthorizationForAccessLevel(AccessLevel level, std::function<void(AuthorizationStatus)> handler)
{
    requestAccess(level, std::move(handler));
}

void PhotoLibrary::requestAccess(std::optional<AccessLevel> level, std::function<void(AuthorizationStatus)> handler, bool direct)
{
    std::unique_lock lock(m_mutex);
    if (m_status != AuthorizationStatus::NotDetermined) {
        auto status = statusForLevel(m_status, level);
        lock.unlock();
        if (direct) {
            handler(status);
            return;
        }
        m_callbackQueue->async([handler = std::move(handler), status] {
            if (handler)
                handler(status);
        });
        return;
    }
    m_pendingAuthorizations.push_back({ level, std::move(handler), direct });
    if (m_promptInFlight)
        return;
    m_promptInFlight = true;
    lock.unlock();
    std::weak_ptr<PhotoLibrary> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::shared_ptr<AuthorizationPrompt> prompt;
        {
            std::lock_guard lock(self->m_mutex);
            prompt = self->m_authorizationPrompt.lock();
        }
        if (!prompt) {
            logLine("PhotoLibrary: no authorisation prompt is set; access stays not determined");
            self->answerAuthorization({ AuthorizationStatus::NotDetermined, {} });
            return;
        }
        auto answered = std::make_shared<std::once_flag>();
        prompt->promptForAuthorization(AccessLevel::ReadWrite, [weakSelf, answered](AuthorizationAnswer answer) {
            std::call_once(*answered, [&] {
                if (auto self = weakSelf.lock())
                    self->answerAuthorization(std::move(answer));
            });
        });
    });
}

void PhotoLibrary::answerAuthorization(AuthorizationAnswer answer)
{
    std::vector<PendingAuthorization> pending;
    AuthorizationStatus status;
    {
        std::lock_guard lock(m_mutex);
        m_promptInFlight = false;
        pending.swap(m_pendingAuthorizations);
        if (answer.status != AuthorizationStatus::NotDetermined)
            m_status = answer.status;
        status = m_status;
    }
    std::vector<PendingAuthorization> queued;
    for (auto& request : pending) {
        // A change waiting on the change queue hears at once; the rest after the answer
        // is kept, so a caller that reopens the library finds it there.
        if (request.direct)
            request.handler(statusForLevel(status, request.level));
        else
            queued.push_back(std::move(request));
    }
    auto tellQueued = [callbackQueue = m_callbackQueue, status](std::vector<PendingAuthorization> requests) {
        for (auto& request : requests) {
            auto readStatus = statusForLevel(status, request.level);
            callbackQueue->async([handler = std::move(request.handler), readStatus] {
                if (handler)
                    handler(readStatus);
            });
        }
    };
    if (answer.status == AuthorizationStatus::NotDetermined) {
        tellQueued(std::move(queued));
        return;
    }
    // Index writes belong to the change queue; the task keeps the library alive until
    // the answer is written.
    auto self = shared_from_this();
    m_changeQueue->async([self, answer, queued = std::move(queued), tellQueued]() mutable {
        auto result = self->m_index->setMetaValue(kAuthorizationKey, std::to_string(static_cast<int64_t>(answer.status)));
        if (!result.isError() && answer.status == AuthorizationStatus::Limited)
            result = self->m_index->setAllowedIdentifiers(answer.allowedIdentifiers);
        if (result.isError())
            logLine("PhotoLibrary: could not keep the access answer: " + result.error().toString());
        PhotoChange change;
        change.authorizationChanged = true;
        self->notifyObservers(std::move(change));
        tellQueued(std::move(queued));
        releaseOffLibraryQueues(std::move(self));
    });
}

void PhotoLibrary::setAuthorizationPrompt(std::weak_ptr<AuthorizationPrompt> prompt)
{
    std::lock_guard lock(m_mutex);
    m_authorizationPrompt = std::move(prompt);
}

void PhotoLibrary::setConfirmationPrompt(std::weak_ptr<ConfirmationPrompt> prompt)
{
    std::lock_guard lock(m_mutex);
    m_confirmationPrompt = std::move(prompt);
}

ErrorOr<void> PhotoLibrary::setAuthorization(AuthorizationStatus status, const std::set<std::string>& allowedIdentifiers)
{
    ErrorOr<void> result;
    m_changeQueue->sync([&] {
        result = m_index->setMetaValue(kAuthorizationKey, std::to_string(static_cast<int64_t>(status)));
        if (!result.isError() && status == AuthorizationStatus::Limited)
            result = m_index->setAllowedIdentifiers(allowedIdentifiers);
    });
    TRY(result);
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    PhotoChange change;
    change.authorizationChanged = true;
    notifyObservers(std::move(change));
    return {};
}

// MARK: Observers

void PhotoLibrary::registerChangeObserver(std::weak_ptr<PhotoLibraryChangeObserver> observer)
{
    auto target = observer.lock();
    if (!target)
        return;
    // The list holds the observer alive while it is called, so the raw pointer is safe.
    m_observers->addIfAbsent(target, 0, [object = target.get()](const PhotoChange& change) { object->photoLibraryDidChange(change); });
}

void PhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer)
{
    m_observers->removeAll(observer);
}

void PhotoLibrary::notifyObservers(PhotoChange change)
{
    // Chosen now, told later: an observer registered after this change is told from
    // the next one; one unregistered before its turn is skipped (the list's rule).
    auto chosen = m_observers->snapshot([](int) { return true; });
    m_observerQueue->async([observers = m_observers, chosen = std::move(chosen), change = std::move(change)] { observers->notifySnapshot(chosen, change); });
}

// MARK: Fetches

FetchResult<PhotoAsset> PhotoLibrary::fetchAssets(AssetQuery query)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status != AuthorizationStatus::Authorized && m_status != AuthorizationStatus::Limited)
            return {};
        query.onlyAllowed = m_status == AuthorizationStatus::Limited;
    }
    query.recentlyAddedSince = wallNow() - m_configuration.recentlyAddedSeconds;
    auto records = m_index->fetchAssets(query);
    if (records.isError()) {
        logLine("PhotoLibrary: fetch failed: " + records.error().toString());
        return {};
    }
    if (query.scope == AssetQuery::Scope::Identifiers && query.options.sortDescriptors.empty()) {
        std::map<std::string, size_t> order;
        for (size_t i = 0; i < query.identifiers.size(); ++i)
            order.emplace(query.identifiers[i], i);
        std::stable_sort(records->begin(), records->end(), [&](const AssetRecord& a, const AssetRecord& b) {
            return order[a.localIdentifier] < order[b.localIdentifier];
        });
    }
    std::vector<std::shared_ptr<const PhotoAsset>> assets;
    assets.reserve(records->size());
    for (auto& record : records.value())
        assets.push_back(PhotoAsset::create(std::move(record), weak_from_this()));
    return FetchResult<PhotoAsset>(std::move(assets));
}

FetchResult<AssetCollection> PhotoLibrary::fetchCollections(std::optional<AssetCollectionType> type, AssetCollectionSubtype subtype,
    const FetchOptions& options, const std::vector<std::string>& identifiers, const std::optional<std::string>& containingAsset)
{
    bool readable = canRead();
    bool limited = authorizationStatusForAccessLevel(AccessLevel::ReadWrite) == AuthorizationStatus::Limited;
    std::vector<std::shared_ptr<const AssetCollection>> collections;
    auto wanted = [&](AssetCollectionSubtype candidate) {
        return subtype == AssetCollectionSubtype::Any || subtype == candidate;
    };
    auto titleMatches = [&](const std::string& title) {
        return !options.localizedTitle || *options.localizedTitle == title;
    };
    std::set<std::string> identifierSet(identifiers.begin(), identifiers.end());

    if ((!type || type == AssetCollectionType::SmartAlbum) && !containingAsset) {
        for (const auto& album : kSmartAlbums) {
            std::string identifier = smartAlbumIdentifier(album.subtype);
            // Titles are matched as shown, in the user's language, as the phone's library does.
            const std::string title = smartAlbumTitle(album.subtype);
            if (!wanted(album.subtype) || !titleMatches(title) || (!identifiers.empty() && !identifierSet.count(identifier)))
                continue;
            AssetQuery query;
            query.scope = AssetQuery::Scope::SmartAlbum;
            query.smartAlbum = album.subtype;
            size_t count = 0;
            if (readable) {
                query.onlyAllowed = limited;
                query.recentlyAddedSince = wallNow() - m_configuration.recentlyAddedSeconds;
                count = m_index->countAssets(query).valueOr(0);
            }
            collections.push_back(AssetCollection::create(identifier, AssetCollectionType::SmartAlbum, album.subtype, title, count));
        }
    }
    if ((!type || type == AssetCollectionType::Album) && wanted(AssetCollectionSubtype::AlbumRegular)) {
        std::vector<std::string> albumIdentifiers;
        for (const auto& identifier : identifiers) {
            if (!smartAlbumForIdentifier(identifier))
                albumIdentifiers.push_back(identifier);
        }
        if (identifiers.empty() || !albumIdentifiers.empty()) {
            auto albums = containingAsset ? m_index->albumsContaining(*containingAsset, limited)
                                          : m_index->albums(albumIdentifiers, options.localizedTitle, limited);
            if (albums.isError()) {
                logLine("PhotoLibrary: album fetch failed: " + albums.error().toString());
            } else {
                for (const auto& album : albums.value()) {
                    if (!titleMatches(album.title))
                        continue;
                    collections.push_back(AssetCollection::create(album.localIdentifier, AssetCollectionType::Album,
                        AssetCollectionSubtype::AlbumRegular, album.title, readable ? album.assetCount : 0));
                }
            }
        }
    }
    return FetchResult<AssetCollection>(std::move(collections));
}

std::optional<AssetRecord> PhotoLibrary::currentRecord(const std::string& localIdentifier)
{
    auto record = m_index->assetWithIdentifier(localIdentifier);
    if (record.isError() || !record.value() || record.value()->deletedDate)
        return std::nullopt;
    return record.value();
}

// MARK: Cloud

ErrorOr<void> PhotoLibrary::setAssetCloudOnly(const std::string& localIdentifier, bool cloudOnly)
{
    ErrorOr<void> result;
    m_changeQueue->sync([&] {
        auto record = m_index->assetWithIdentifier(localIdentifier);
        if (record.isError()) {
            result = record.releaseError();
            return;
        }
        if (!record.value()) {
            result = Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No asset " + localIdentifier);
            return;
        }
        if (record.value()->cloudOnly != cloudOnly)
            result = setStoredInCloud(*record.value(), cloudOnly);
    });
    return result;
}

ErrorOr<void> PhotoLibrary::completeDownload(const std::string& localIdentifier)
{
    TRY(setAssetCloudOnly(localIdentifier, false));
    PhotoChange change;
    change.changedAssetIdentifiers.insert(localIdentifier);
    notifyObservers(std::move(change));
    return {};
}

} // namespace tov
