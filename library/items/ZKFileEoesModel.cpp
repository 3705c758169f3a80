/*
 * Backs a library entry with three kinds of state. File attributes are read on demand and
 * remembered, observed values are written through setters that notify, and the duration and
 * position also go to user defaults under keys built from a hash of the file's path. The getters
 * and setters here assert the main thread, because even a const read may fill a cache. Visibility
 * changes are passed on to the work queue that matches the entry's type.
 */
#include "library/items/ZKFileEoesModel.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/items/ZKThumbnailerEoesQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>

// A file URL as the platform spells one: unreserved characters, "/" and the
// sub-delimiters stay, every other byte (spaces, "%", "#", "?", non-ASCII) is escaped,
// so the media layer's decoder gives the path back unchanged.
std::string ZKFileEoesModel::fileURLForPath(const std::string& path)
{
    static constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes are taken as unsigned because isalnum is undefined for negative values and the
    // shift below must give an index from 0 to 15. A space (0x20) becomes "%20" and the two UTF-8
    // bytes of "é" become "%C3%A9".
    for (unsigned char c : path) {
        if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

namespace {

std::string parentOf(const std::string& path)
{
    // Trailing slashes go first, so "/a/b/" and "/a/b" both give "/a". A single "/" is kept and is
    // its own parent, "/a" gives "/", and a bare name gives an empty string.
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    auto slash = trimmed.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    return std::string(trimmed.substr(0, slash));
}

// The entry's own attributes (a link is not followed), as the file manager reads them.
std::optional<struct statx> attributesOf(const std::string& path, unsigned int mask)
{
    struct statx info { };
    if (path.empty() || statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        return std::nullopt;
    return info;
}

ZKFileEoesModel::Date dateFrom(const struct statx_timestamp& time)
{
    // The seconds and nanoseconds are added before the cast, so only what is finer than the system
    // clock's own tick is lost.
    return ZKFileEoesModel::Date(std::chrono::duration_cast<ZKFileEoesModel::Date::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}

std::shared_ptr<ZKFileEoesModel> ZKFileEoesModel::initWithFilePath(const std::optional<std::string>& filePath)
{
    if (!filePath || !ZKFileManagerPaths::isFileExists(*filePath))
        return nullptr;
    // The constructor is private, so make_shared cannot reach it. Creation through a shared_ptr is
    // also what lets willDisplay and didHide call shared_from_this.
    return std::shared_ptr<ZKFileEoesModel>(new ZKFileEoesModel(*filePath));
}

ZKFileEoesModel::ZKFileEoesModel(const std::string& path)
    : fileName(ZKOSFileEoesUtils::lastPathComponent(path))
    , filePath(path)
    , fileURL(fileURLForPath(path))
    , m_fileType(ZKFileEoesTypeUnknown)
{
}

const std::string& ZKFileEoesModel::parentDirPath() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::parentDirPath");
    // An optional tells "not derived yet" from an empty parent, which is a valid result for a bare
    // name.
    if (!m_parentDirPath)
        m_parentDirPath = parentOf(filePath);
    return *m_parentDirPath;
}

int64_t ZKFileEoesModel::fileType() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::fileType");
    if (m_fileType == ZKFileEoesTypeUnknown)
        m_fileType = ZKOSFileEoesUtils::getFileType(filePath);
    return m_fileType;
}

uint64_t ZKFileEoesModel::fileSize() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::fileSize");
    if (m_fileSize == 0) {
        if (auto info = attributesOf(filePath, STATX_SIZE))
            m_fileSize = info->stx_size;
    }
    return m_fileSize;
}

int64_t ZKFileEoesModel::subItemsCount() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::subItemsCount");
    // -1 means not counted yet, since 0 is a real answer for a file or an empty folder. Once
    // counted, the number stays until setSubItemsCount, even if the folder's contents change.
    if (m_subItemsCount == -1) {
        m_subItemsCount = fileType() == ZKFileEoesTypeFolder
            ? static_cast<int64_t>(ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(filePath).size())
            : 0;
    }
    return m_subItemsCount;
}

ZKFileEoesModel::Date ZKFileEoesModel::modifyDate() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::modifyDate");
    if (!m_modifyDate) {
        auto info = attributesOf(filePath, STATX_MTIME | STATX_BTIME);
        // statx reports in stx_mask which fields it really filled, and not every file system keeps
        // a birth time, so each field is tested before use. The outcome is cached even when it is
        // the current time, so repeated reads agree and a sort by date stays stable.
        if (info && (info->stx_mask & STATX_MTIME))
            m_modifyDate = dateFrom(info->stx_mtime);
        else if (info && (info->stx_mask & STATX_BTIME))
            m_modifyDate = dateFrom(info->stx_btime);
        else
            m_modifyDate = std::chrono::system_clock::now();
    }
    return *m_modifyDate;
}

void ZKFileEoesModel::setComputedThumbnail(std::shared_ptr<tov::Image> image)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::setComputedThumbnail");
    setValueForKey(m_computedThumbnail, std::move(image), kComputedThumbnailKey);
}

void ZKFileEoesModel::setMediaPlayedTime(float time)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::setMediaPlayedTime");
    setValueForKey(m_mediaPlayedTime, time, kMediaPlayedTimeKey);
}

void ZKFileEoesModel::setVideoSize(tov::Size size)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::setVideoSize");
    setValueForKey(m_videoSize, size, kVideoSizeKey);
}

int64_t ZKFileEoesModel::mediaDuration() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::mediaDuration");
    // A value from the store is not copied into the member, so a duration saved through another
    // item of the same path shows up on the next read.
    if (m_mediaDuration != -1)
        return m_mediaDuration;
    return ZKUserDefaultsConvenience::integerForKeyOr(*tov::UserDefaults::standard(), fileKeyForMediaDuration(), 0);
}

void ZKFileEoesModel::setMediaDuration(int64_t milliseconds)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::setMediaDuration");
    // The member and the store are both written before the notification, so an observer that reads
    // the duration back, from this item or another of the same path, gets the new value.
    m_mediaDuration = milliseconds;
    ZKUserDefaultsConvenience::saveIntegerForKey(*tov::UserDefaults::standard(), milliseconds, fileKeyForMediaDuration());
    didChangeValueForKey(kMediaDurationKey);
}

double ZKFileEoesModel::lastPosition() const
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::lastPosition");
    // -1.0 lies outside the 0 to 1 range and is assigned exactly, so comparing doubles for
    // equality works here.
    if (m_lastPosition != -1.0)
        return m_lastPosition;
    return ZKUserDefaultsConvenience::floatForKeyOr(*tov::UserDefaults::standard(), fileKeyForLastPosition(), 0);
}

void ZKFileEoesModel::setLastPosition(double position)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::setLastPosition");
    m_lastPosition = position;
    // This item keeps the full double while the store gets a float, so a new item for the file may
    // read a slightly different number: 0.1 comes back as about 0.1000000015.
    ZKUserDefaultsConvenience::saveFloatForKey(*tov::UserDefaults::standard(), static_cast<float>(position), fileKeyForLastPosition());
    didChangeValueForKey(kLastPositionKey);
}

std::string ZKFileEoesModel::perFileKey(const char* suffix) const
{
    auto related = ZKFileManagerPaths::relatedFilePathForFullFilePath(filePath).value_or(std::string());
    return ZKStringFormat::md5ForString(related) + suffix;
}

// The suffix keeps this value apart from the others under the same digest. It is part of the
// stored key, so changing it would orphan the values already saved.
std::string ZKFileEoesModel::fileKeyForMediaDuration() const { return perFileKey("_MD"); }

std::string ZKFileEoesModel::fileKeyForLastPosition() const { return perFileKey("_LP"); }

std::string ZKFileEoesModel::keyForCacheThumbnailImage() const { return perFileKey("Thunmnail"); }

void ZKFileEoesModel::trashCurrentFileCaches()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::trashCurrentFileCaches");
    // The keys are worked out from filePath at this moment, so this has to run while the item
    // still carries the old path. Values already set on the item itself stay in memory.
    ZKUserDefaultsConvenience::resetValuesForKeys(*tov::UserDefaults::standard(), { fileKeyForMediaDuration(), fileKeyForLastPosition() });
}

bool ZKFileEoesModel::isEqual(const ZKFileEoesModel* other) const
{
    // Paths are compared as plain text, so "/a" and "/a/" count as different entries.
    return other && (other == this || other->filePath == filePath);
}

size_t ZKFileEoesModel::hash() const
{
    // Uses the same field as isEqual, so equal items hash alike. filePath must not change while
    // the item is a key in an unordered container, or lookups would miss it.
    return std::hash<std::string> {}(filePath);
}

void ZKFileEoesModel::willDisplay()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::willDisplay");
    // Folders and other types have no queue, so for them a visibility change does nothing.
    if (auto queue = workQueueForType(fileType()))
        queue->setHighPriorityForFile(shared_from_this());
}

void ZKFileEoesModel::didHide()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileEoesModel::didHide");
    if (auto queue = workQueueForType(fileType()))
        queue->setDefaultPriorityForFile(shared_from_this());
}

std::shared_ptr<ZKFileEoesWorkQueue> ZKFileEoesModel::workQueueForType(int64_t type)
{
    // Must agree with the type checks in the operations: UPParsingOperation takes video and audio,
    // ThumbnailOperation takes images, and each ends at once for anything else.
    if (type == ZKFileEoesTypeVideo || type == ZKFileEoesTypeAudio)
        return ZKFileParserEoesQueue::sharedFileParserQueue();
    if (type == ZKFileEoesTypeImage)
        return ZKThumbnailerEoesQueue::sharedThumbnailerQueue();
    return nullptr;
}
