/*
 * Opens a photo library in a folder and serves its access questions, fetches and changes. Changes
 * run one at a time on the change queue: runChanges lets the caller's block record a transaction,
 * apply checks access, confirms deletions and carries it out, then observers are told and the
 * caller gets the result. Fetches do not go through that queue; they read the index on the calling
 * thread after checking access. A process-wide shared library, guarded by one mutex, follows the
 * current device unless a library was set by hand.
 */
#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/DefaultMediaProber.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/internal/AccessAuthorization.h"
#include "platform/photos/internal/ChangeObserverRegistry.h"
#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/CloudStore.h"
#include "platform/photos/internal/CollectionCatalog.h"
#include "platform/photos/internal/DeletionConfirmation.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/LibraryRecovery.h"
#include "platform/photos/internal/PhotoChangeApplier.h"
#include "platform/photos/internal/PhotoIndex.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>

namespace tov {

namespace {

// The index's meta key for the access answer, written by writeAuthorization and read back by
// prepareOnOpen.
constexpr const char* kAuthorizationKey = "authorizationStatus";

// Guards the shared library, its follow flag and its open error together. A function-local static
// is built on first use, so it is ready even for code that runs during static initialization.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Read or replaced only with sharedMutex() held.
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

// Restricted has its own code; any other status reads as denied, so call this only with a status
// that gives no access.
Error accessError(AuthorizationStatus status)
{
    if (status == AuthorizationStatus::Restricted)
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::AccessRestricted, "Access to the photo library is restricted.");
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::AccessUserDenied, "The user has not allowed access to the photo library.");
}

// The system clock, not a steady one, because the result is compared with dates kept in the index
// across runs.
double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// Three separate serial queues, so that completion handlers and observers do not run on the change
// queue and a handler may itself wait for another change. The object is not usable yet: open()
// sets m_access, and prepareOnOpen() sets m_index and m_cloud.
PhotoLibrary::PhotoLibrary(PhotoLibraryConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_changeQueue(DispatchQueue::createSerial("com.tovanique.photos.changes"))
    , m_callbackQueue(DispatchQueue::createSerial("com.tovanique.photos.callbacks"))
    , m_observers(std::make_unique<photos::ChangeObserverRegistry>(DispatchQueue::createSerial("com.tovanique.photos.observers")))
{
    m_prober = m_configuration.prober ? m_configuration.prober : std::make_shared<DefaultMediaProber>();
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
PhotoLibrary::~PhotoLibrary() = default;

ErrorOr<std::shared_ptr<PhotoLibrary>> PhotoLibrary::open(PhotoLibraryConfiguration configuration)
{
    if (configuration.rootPath.empty())
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidParameter, "The photo library needs a folder.");
    auto library = std::shared_ptr<PhotoLibrary>(new PhotoLibrary(std::move(configuration)));
    // The library owns m_access, which keeps the callback below; a strong pointer in it would be a
    // cycle and the library would not be freed.
    std::weak_ptr<PhotoLibrary> weakLibrary = library;
    library->m_access = photos::AccessAuthorization::create(library->m_callbackQueue,
        [weakLibrary](const AuthorizationAnswer& answer, std::function<void()> kept) {
            // kept() has to run on both branches, or whoever waits for the answer to be stored
            // would wait forever.
            if (auto library = weakLibrary.lock())
                library->storeAuthorization(answer, std::move(kept));
            else
                kept();
        });
    // On an error the local pointer was the only lasting owner, so the half-prepared library goes
    // away and the caller sees just the error.
    TRY(library->prepareOnOpen());
    return library;
}

// The mutex is held while the library opens, so two threads cannot open the same folder twice. It
// is not recursive: nothing that runs during opening, such as a prober, may call this method.
std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedPhotoLibrary()
{
    std::lock_guard lock(sharedMutex());
    auto& library = sharedLibrary();
    // A library set by hand is returned whatever the current device is.
    if (library && !sharedLibraryFollowsDevice())
        return library;
    std::string root = Sandbox::current()->photosDirectory().string();
    // When the device changes, so does the root, and a new library is opened below. The old one
    // lives on for as long as others hold it.
    if (library && library->configuration().rootPath == root)
        return library;
    auto configuration = deviceConfiguration();
    auto opened = open(configuration);
    // A failure leaves no shared library, so the next call tries again. The error stays readable
    // through sharedPhotoLibraryOpenError() until an open succeeds or a library is set by hand.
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

// A non-null library is pinned and no longer follows the device. Null clears it, and the next
// sharedPhotoLibrary() call opens the device's own library again.
void PhotoLibrary::setSharedPhotoLibrary(std::shared_ptr<PhotoLibrary> library)
{
    std::lock_guard lock(sharedMutex());
    sharedLibraryFollowsDevice() = false;
    sharedOpenError().reset();
    sharedLibrary() = std::move(library);
}

// A task on a library queue may hold the last reference, and dropping it there would destroy the
// queue from inside its own task. Moving the reference to the global queue makes the destructor
// run elsewhere.
void PhotoLibrary::releaseOffLibraryQueues(std::shared_ptr<PhotoLibrary> library)
{
    if (library)
        DispatchQueue::global()->async([library = std::move(library)]() mutable { library.reset(); });
}

// Reads the device settings into a fresh configuration; settings that are absent keep the defaults
// given here or in the configuration type.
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
        // An entry "*" stands for every file; other entries are taken as original file names.
        if (name == "*")
            configuration.cloudOnlyEverything = true;
        else
            configuration.cloudOnlyOriginalFilenames.insert(name);
    }
    // A negative setting becomes 0, so -5 means no delay.
    configuration.cloudDownloadSeconds = std::max(0.0, settings->number("photos_cloud_download_seconds", configuration.cloudDownloadSeconds));
    configuration.cloudDownloadsFail = settings->boolean("photos_cloud_downloads_fail", false);
    // The system names the app that asks as the app's own bundle names it.
    if (auto displayName = Bundle::main()->displayName(); !displayName.empty())
        configuration.applicationName = displayName;
    // The app_name setting wins over the bundle's display name, which in turn wins over the
    // configuration's default.
    configuration.applicationName = settings->string("app_name", configuration.applicationName);
    return configuration;
}

// Runs on the opening thread before anyone else has the library, which is why it may write to the
// index without the change queue. The order matters: folders, index, cloud store, recovery,
// expiry, then access, with each step using what the earlier ones set up. The first error ends the
// opening.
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
        // The outer error explains what to do; the index's own error stays attached for diagnosis.
        // It is released last because its description is used in the message above.
        error.underlying = std::make_shared<Error>(index.releaseError());
        return error;
    }
    m_index = index.releaseValue();
    m_cloud = std::make_unique<photos::CloudStore>(*m_index, root);

    // Leftovers of changes whose process was killed go; stored files no row names
    // (a lost or emptied index) come back as items. See LibraryRecovery.
    auto recovered = TRY(photos::LibraryRecovery::run(*m_index, root, *m_prober));
    if (recovered.filesTakenBack)
        logLine("PhotoLibrary: " + std::to_string(recovered.filesTakenBack) + " media files in " + root + " were missing from its index; they are back as items");
    if (recovered.filesLeftAlone)
        logLine("PhotoLibrary: left alone " + std::to_string(recovered.filesLeftAlone) + " files in " + root + " that are not photos or videos the library can take");

    // Recently Deleted keeps items for a while, then they go for good.
    ChangeTransaction expired;
    // Items deleted before now minus the retention time are due. With a retention of 30 days, one
    // deleted 31 days ago goes and one deleted 29 days ago stays.
    for (const auto& record : TRY(m_index->deletedBefore(wallNow() - m_configuration.recentlyDeletedRetentionSeconds)))
        expired.deletedAssets.push_back(record.localIdentifier);
    // Applied as the system, so no access or deletion prompt can appear while opening. The
    // resulting change is dropped, as no observer can have registered yet. With nothing expired,
    // the empty transaction returns at once.
    TRY(apply(expired, true));

    AuthorizationStatus status = m_configuration.initialAuthorization;
    // A configured status wins; the stored answer counts only when the configuration leaves the
    // question open.
    if (status == AuthorizationStatus::NotDetermined) {
        // The status is stored as the enum's number in decimal text, so the numbers of
        // AuthorizationStatus must not change between versions.
        if (auto stored = TRY(m_index->metaValue(kAuthorizationKey)))
            status = static_cast<AuthorizationStatus>(std::stoll(*stored));
    }
    // Turns the configured file names into allowed identifiers. Case is ignored, so "img_1.jpg"
    // matches "IMG_1.JPG", and several assets with one name all become allowed. They are added to
    // those already in the index, not put in their place.
    if (status == AuthorizationStatus::Limited && !m_configuration.limitedOriginalFilenames.empty()) {
        std::set<std::string> wanted;
        for (const auto& name : m_configuration.limitedOriginalFilenames)
            wanted.insert(photos::toLower(name));
        AssetQuery everything;
        // Without this, a hidden asset named in the settings could be missed.
        everything.options.includeHiddenAssets = true;
        for (const auto& record : TRY(m_index->fetchAssets(everything))) {
            if (wanted.count(photos::toLower(record.originalFilename)))
                TRY(m_index->addAllowedIdentifier(record.localIdentifier));
        }
    }
    // Set only after the allowed assets are in the index, so limited access does not start with an
    // unfinished list.
    m_access->setStatus(status);
    return m_cloud->applySettings(m_configuration.cloudOnlyEverything, m_configuration.cloudOnlyOriginalFilenames);
}

std::string PhotoLibrary::storedFilePath(const AssetRecord& record) const
{
    return m_cloud->storedFilePath(record);
}

std::string PhotoLibrary::thumbnailFolder() const { return m_configuration.rootPath + "/thumbnails"; }
std::string PhotoLibrary::stagingFolder() const { return m_configuration.rootPath + "/tmp"; }

// MARK: Access

AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    return m_access->status(std::nullopt);
}

AuthorizationStatus PhotoLibrary::authorizationStatusForAccessLevel(AccessLevel level) const
{
    return m_access->status(level);
}

bool PhotoLibrary::canRead() const
{
    return m_access->canRead();
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler)
{
    m_access->request(std::nullopt, std::move(handler));
}

void PhotoLibrary::requestAuthorizationForAccessLevel(AccessLevel level, std::function<void(AuthorizationStatus)> handler)
{
    m_access->request(level, std::move(handler));
}

void PhotoLibrary::setAuthorizationPrompt(std::weak_ptr<AuthorizationPrompt> prompt)
{
    // Passed on as a weak pointer, so the library does not keep the object that shows the prompt
    // alive.
    m_access->setAuthorizationPrompt(std::move(prompt));
}

void PhotoLibrary::setConfirmationPrompt(std::weak_ptr<ConfirmationPrompt> prompt)
{
    m_access->setConfirmationPrompt(std::move(prompt));
}

void PhotoLibrary::storeAuthorization(const AuthorizationAnswer& answer, std::function<void()> kept)
{
    // Index writes belong to the change queue; the task keeps the library alive until
    // the answer is written.
    auto self = shared_from_this();
    // kept() is called after the write and after observers are told, and also when the write
    // fails, since someone may be waiting on it. The lambda is mutable because its last step moves
    // self away.
    m_changeQueue->async([self, answer, kept = std::move(kept)]() mutable {
        auto result = self->writeAuthorization(answer.status, answer.allowedIdentifiers);
        if (result.isError())
            logLine("PhotoLibrary: could not keep the access answer: " + result.error().toString());
        PhotoChange change;
        change.authorizationChanged = true;
        self->notifyObservers(std::move(change));
        kept();
        releaseOffLibraryQueues(std::move(self));
    });
}

ErrorOr<void> PhotoLibrary::setAuthorization(AuthorizationStatus status, const std::set<std::string>& allowedIdentifiers)
{
    ErrorOr<void> result;
    // Waits for the changes queued earlier, then writes on the change queue like every other
    // answer.
    m_changeQueue->sync([&] { result = writeAuthorization(status, allowedIdentifiers); });
    TRY(result);
    // The live status changes only once the write has succeeded; on an error both it and the
    // observers are left alone. Observers come last, so a fetch they make sees the new status.
    m_access->setStatus(status);
    PhotoChange change;
    change.authorizationChanged = true;
    notifyObservers(std::move(change));
    return {};
}

// On the change queue: the answer, and with limited access the assets it allows.
ErrorOr<void> PhotoLibrary::writeAuthorization(AuthorizationStatus status, const std::set<std::string>& allowedIdentifiers)
{
    TRY(m_index->setMetaValue(kAuthorizationKey, std::to_string(static_cast<int64_t>(status))));
    // Only a limited answer replaces the allowed list. Other answers leave the old list in the
    // index, where it has no effect on fetches because onlyAllowed is then false.
    if (status == AuthorizationStatus::Limited)
        TRY(m_index->setAllowedIdentifiers(allowedIdentifiers));
    return {};
}

// MARK: Observers

void PhotoLibrary::registerChangeObserver(std::weak_ptr<PhotoLibraryChangeObserver> observer)
{
    m_observers->add(std::move(observer));
}

void PhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer)
{
    m_observers->remove(observer);
}

void PhotoLibrary::notifyObservers(PhotoChange change)
{
    m_observers->tell(std::move(change));
}

// MARK: Fetches

FetchResult<PhotoAsset> PhotoLibrary::fetchAssets(AssetQuery query)
{
    // Without read access the result is empty, not an error, and the fetch is not counted.
    const auto status = m_access->status(AccessLevel::ReadWrite);
    if (status != AuthorizationStatus::Authorized && status != AuthorizationStatus::Limited)
        return {};
    // Limited access is enforced in the query itself, so assets that are not allowed do not reach
    // the result.
    query.onlyAllowed = status == AuthorizationStatus::Limited;
    // Worked out afresh for each fetch, so the Recently Added window moves with the clock.
    query.recentlyAddedSince = wallNow() - m_configuration.recentlyAddedSeconds;
    ++m_assetFetches;
    if (isMainThread())
        ++m_mainThreadAssetFetches;
    // Each row becomes its asset as it is read: no second list of every record.
    std::vector<std::shared_ptr<const PhotoAsset>> assets;
    // Assets point back weakly, so a fetch result someone keeps does not keep the library open.
    const std::weak_ptr<PhotoLibrary> library = weak_from_this();
    auto read = m_index->visitAssets(query, [&](AssetRecord&& record) { assets.push_back(PhotoAsset::create(std::move(record), library)); });
    if (read.isError()) {
        logLine("PhotoLibrary: fetch failed: " + read.error().toString());
        return {};
    }
    // The index returns rows in its own order, so the caller's order is restored here. emplace
    // keeps the first position of a repeated identifier: for b, a, b the positions are b = 0 and a
    // = 1, and the result is b, a.
    if (query.scope == AssetQuery::Scope::Identifiers && query.options.sortDescriptors.empty()) {
        std::map<std::string, size_t> order;
        for (size_t i = 0; i < query.identifiers.size(); ++i)
            order.emplace(query.identifiers[i], i);
        std::stable_sort(assets.begin(), assets.end(), [&](const auto& a, const auto& b) {
            return order[a->localIdentifier] < order[b->localIdentifier];
        });
    }
    return FetchResult<PhotoAsset>(std::move(assets));
}

FetchResult<AssetCollection> PhotoLibrary::fetchCollections(std::optional<AssetCollectionType> type, AssetCollectionSubtype subtype,
    const FetchOptions& options, const std::vector<std::string>& identifiers, const std::optional<std::string>& containingAsset)
{
    // Access is passed along instead of returning early: the catalog is told whether the library
    // is readable and limited, and shapes the result itself.
    photos::CollectionCatalog::Access access;
    access.readable = canRead();
    access.limited = authorizationStatusForAccessLevel(AccessLevel::ReadWrite) == AuthorizationStatus::Limited;
    access.recentlyAddedSince = wallNow() - m_configuration.recentlyAddedSeconds;
    return photos::CollectionCatalog::fetch(*m_index, { type, subtype, options, identifiers, containingAsset }, access);
}

std::optional<AssetRecord> PhotoLibrary::currentRecord(const std::string& localIdentifier)
{
    // A failed read, an unknown identifier and an asset in Recently Deleted all look the same to
    // the caller: no record.
    auto record = m_index->assetWithIdentifier(localIdentifier);
    if (record.isError() || !record.value() || record.value()->deletedDate)
        return std::nullopt;
    return record.value();
}

// MARK: Changes

void PhotoLibrary::performChanges(std::function<void()> changes, std::function<void(bool, std::optional<Error>)> completion)
{
    // Keeps the library alive until the queued change has run, even if the caller lets go of it at
    // once.
    auto self = shared_from_this();
    m_changeQueue->async([self, changes = std::move(changes), completion = std::move(completion)]() mutable {
        auto callbackQueue = self->m_callbackQueue;
        // runChanges calls this lambda before it returns, which is what makes capturing the local
        // callbackQueue by reference valid. The completion itself is posted to the callback queue,
        // so it may start further changes without holding up this one.
        self->runChanges(changes, false, [&callbackQueue, completion = std::move(completion)](ErrorOr<void> result) mutable {
            callbackQueue->async([completion = std::move(completion), result = std::move(result)] {
                if (!completion)
                    return;
                if (result.isError())
                    completion(false, result.error());
                else
                    completion(true, std::nullopt);
            });
        });
        // Dropped while self still holds the queue, so this task cannot end up with the last
        // reference to it.
        callbackQueue.reset();
        releaseOffLibraryQueues(std::move(self));
    });
}

ErrorOr<void> PhotoLibrary::performChangesAndWait(std::function<void()> changes)
{
    ErrorOr<void> outcome;
    // sync returns only after the block has run, so capturing the local outcome and the caller's
    // changes by reference is sound. Observers have been handed the change by the time this
    // returns.
    m_changeQueue->sync([&] {
        runChanges(changes, false, [&](ErrorOr<void> result) { outcome = std::move(result); });
    });
    return outcome;
}

// The same path as performChangesAndWait, but apply() then asks for neither write access nor
// confirmation of deletions. Meant for changes the user did not start from the app's side.
ErrorOr<void> PhotoLibrary::performSystemChangesAndWait(std::function<void()> changes)
{
    ErrorOr<void> outcome;
    m_changeQueue->sync([&] {
        runChanges(changes, true, [&](ErrorOr<void> result) { outcome = std::move(result); });
    });
    return outcome;
}

// Records, applies, reports, in that order, and calls done exactly once before returning, which
// callers rely on for what they capture by reference. Runs on the change queue.
void PhotoLibrary::runChanges(const std::function<void()>& changes, bool asSystem, std::function<void(ErrorOr<void>)> done)
{
    ChangeTransaction transaction;
    {
        // The scope covers only the caller's block, so recording has ended before apply() reads
        // the transaction.
        ChangeTransaction::Scope scope(transaction);
        if (changes)
            changes();
    }
    auto change = apply(transaction, asSystem);
    if (change.isError()) {
        logLine("PhotoLibrary: change failed: " + change.error().toString());
        done(change.releaseError());
        return;
    }
    // A change that touched nothing still succeeds, but observers are not woken for it.
    if (!change->isEmpty())
        notifyObservers(change.releaseValue());
    done({});
}

// Lets a change go on with full or limited access, asking the user first if the question is still
// open. The status is taken from the answer itself, not read again afterwards.
ErrorOr<void> PhotoLibrary::ensureWriteAccess()
{
    auto status = authorizationStatusForAccessLevel(AccessLevel::ReadWrite);
    if (status == AuthorizationStatus::NotDetermined) {
        // The first change asks, as the system does. The answer is taken directly, not
        // through the callback queue, which may itself be waiting on this change.
        std::promise<AuthorizationStatus> answered;
        auto answer = answered.get_future();
        // The handler must be called exactly once: a second set_value throws, and no call at all
        // leaves the wait below hanging.
        m_access->request(
            AccessLevel::ReadWrite, [&answered](AuthorizationStatus result) { answered.set_value(result); }, true);
        // Blocks the change queue until the user answers, and later changes wait behind it.
        // storeAuthorization queues its write on this same queue, so the write can run only after
        // this change; the answer must therefore arrive without waiting for kept().
        status = answer.get();
    }
    if (status == AuthorizationStatus::Authorized || status == AuthorizationStatus::Limited)
        return {};
    return accessError(status);
}

ErrorOr<void> PhotoLibrary::confirmDeletion(const std::vector<std::string>& identifiers)
{
    std::vector<AssetRecord> records;
    // Looks up the records so that the prompt can describe what is going. Identifiers the index
    // does not know are left out, and a failed read stops the deletion before anything is asked.
    for (const auto& identifier : identifiers) {
        if (auto record = TRY(m_index->assetWithIdentifier(identifier)))
            records.push_back(*record);
    }
    return photos::DeletionConfirmation::ask(m_access->confirmationPrompt(), m_configuration.applicationName, records);
}

// Everything that can refuse a change comes before the applier runs, so a denied access request or
// an unconfirmed deletion leaves the library as it was.
ErrorOr<PhotoChange> PhotoLibrary::apply(ChangeTransaction& transaction, bool asSystem)
{
    // Comes first, so an empty change block does not bring up an access prompt.
    if (transaction.isEmpty())
        return PhotoChange {};
    if (!asSystem) {
        // Access before confirmation: someone who may not change the library is not asked about
        // deleting from it.
        TRY(ensureWriteAccess());
        if (!transaction.deletedAssets.empty())
            TRY(confirmDeletion(transaction.deletedAssets));
    }
    // Read after ensureWriteAccess(), because the answer just given may have turned an open
    // question into limited access.
    const bool limited = authorizationStatusForAccessLevel(AccessLevel::ReadWrite) == AuthorizationStatus::Limited;
    return photos::PhotoChangeApplier({ *m_index, *m_prober, m_configuration.rootPath, limited }, transaction).run();
}

// MARK: Cloud

ErrorOr<void> PhotoLibrary::setAssetCloudOnly(const std::string& localIdentifier, bool cloudOnly)
{
    ErrorOr<void> result;
    // Runs on the change queue, so it cannot interleave with a change that is being applied.
    m_changeQueue->sync([&] { result = m_cloud->setCloudOnly(localIdentifier, cloudOnly); });
    return result;
}

ErrorOr<void> PhotoLibrary::completeDownload(const std::string& localIdentifier)
{
    // The asset is marked as stored locally first and observers are told afterwards, so one that
    // fetches at once sees the new state. If the marking fails, no one is told.
    TRY(setAssetCloudOnly(localIdentifier, false));
    PhotoChange change;
    change.changedAssetIdentifiers.insert(localIdentifier);
    notifyObservers(std::move(change));
    return {};
}

} // namespace tov
