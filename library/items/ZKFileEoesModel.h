#pragma once

// One entry of the file library, made from a full path: its name, URL and parent
// folder, its type code, size, date and entry count (each read from the file system
// on first use), the thumbnail and video size the background queues fill in, and the
// duration and last playback position, which live in the user-defaults store under
// keys made from the MD5 of the path relative to the app's home, so that they
// survive restarts and come back for a new item of the same path.
// Main thread only: the lazily derived fields have no lock. Observers subscribe by
// property name (KeyValueObservable) to the five observed keys below; every setter of
// those notifies. Items are shared (shared_ptr) by the lists and screens that hold them.

#include "platform/foundation/KeyValueObservable.h"
#include "platform/graphics/Geometry.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class Image;
}

class ZKFileEoesWorkQueue;

class ZKFileEoesModel : public tov::KeyValueObservable, public std::enable_shared_from_this<ZKFileEoesModel> {
public:
    using Date = std::chrono::system_clock::time_point;

    // The observed property names.
    static constexpr const char* kComputedThumbnailKey = "computedThumbnail";
    static constexpr const char* kMediaPlayedTimeKey = "mediaPlayedTime";
    static constexpr const char* kMediaDurationKey = "mediaDuration";
    static constexpr const char* kLastPositionKey = "lastPosition";
    static constexpr const char* kVideoSizeKey = "videoSize";

    // Null when the path is missing or empty or nothing (not even a dangling link)
    // exists at it; the only check of existence: an item whose file goes away keeps
    // its stored values.
    static std::shared_ptr<ZKFileEoesModel> initWithFilePath(const std::optional<std::string>& filePath);

    // Stored values, set at creation.
    std::string fileName;
    std::string filePath;
    // "file://" and the path, percent-escaped.
    std::string fileURL;

    // Derived on first read and kept (a write stores the value).
    const std::string& parentDirPath() const;
    void setParentDirPath(std::string path) { m_parentDirPath = std::move(path); }
    // Asks the type utility on every read while the code is 9 (unknown), so an item
    // whose type is unknown derives it again each time.
    int64_t fileType() const;
    void setFileType(int64_t type) { m_fileType = type; }
    // Reads the size attribute on every read while it is 0 (an empty or unreadable
    // file is asked again).
    uint64_t fileSize() const;
    void setFileSize(uint64_t size) { m_fileSize = size; }
    // 0 for anything but a folder; for a folder every entry of a plain listing,
    // hidden ones included; 0 when the folder cannot be listed.
    int64_t subItemsCount() const;
    void setSubItemsCount(int64_t count) { m_subItemsCount = count; }
    // The modification time, else the birth time, else the current time.
    Date modifyDate() const;
    void setModifyDate(Date date) { m_modifyDate = date; }

    // Observed values.
    const std::shared_ptr<tov::Image>& computedThumbnail() const { return m_computedThumbnail; }
    void setComputedThumbnail(std::shared_ptr<tov::Image> image);
    float mediaPlayedTime() const { return m_mediaPlayedTime; }
    void setMediaPlayedTime(float time);
    tov::Size videoSize() const { return m_videoSize; }
    void setVideoSize(tov::Size size);
    // Milliseconds. Until set on this item, the value stored under the duration key
    // (0 when none), read again on each call.
    int64_t mediaDuration() const;
    // Stores the value here and under the duration key, then writes the store.
    void setMediaDuration(int64_t milliseconds);
    // Fraction 0..1 of the media's length. Until set on this item, the value stored
    // under the position key (0 when none), read again on each call.
    double lastPosition() const;
    // Stores the value here and (as a float) under the position key, then writes the store.
    void setLastPosition(double position);

    // The per-file keys: "<md5>_MD", "<md5>_LP" and "<md5>Thunmnail".
    std::string fileKeyForMediaDuration() const;
    std::string fileKeyForLastPosition() const;
    std::string keyForCacheThumbnailImage() const;
    // Removes the duration and position values from the store and writes it, so that
    // nothing stays under the old path when the file is renamed, moved or deleted.
    // There is no disk cache of thumbnails to clear.
    void trashCurrentFileCaches();

    // The visibility hooks the rows call when they start and stop showing the item:
    // they raise or lower the item's pending work in the queue that holds it (the
    // media-information queue for videos and audio, the thumbnail queue for images).
    void willDisplay();
    void didHide();
    // The queue that holds items of that type, if any.
    static std::shared_ptr<ZKFileEoesWorkQueue> workQueueForType(int64_t type);

    // "file://" and the path, escaped as fileURL is.
    static std::string fileURLForPath(const std::string& path);

    // Same object, or equal paths.
    bool isEqual(const ZKFileEoesModel* other) const;
    bool operator==(const ZKFileEoesModel& other) const { return isEqual(&other); }
    size_t hash() const;
    std::string description() const { return filePath; }

    ZKFileEoesModel(const ZKFileEoesModel&) = delete;
    ZKFileEoesModel& operator=(const ZKFileEoesModel&) = delete;

private:
    explicit ZKFileEoesModel(const std::string& path);
    std::string perFileKey(const char* suffix) const;

    // Main thread only. Derived values are cached on read, hence mutable.
    mutable std::optional<std::string> m_parentDirPath;
    mutable int64_t m_fileType;
    mutable uint64_t m_fileSize { 0 };
    mutable int64_t m_subItemsCount { -1 };
    mutable std::optional<Date> m_modifyDate;
    double m_lastPosition { -1.0 };
    int64_t m_mediaDuration { -1 };
    float m_mediaPlayedTime { 0 };
    std::shared_ptr<tov::Image> m_computedThumbnail;
    tov::Size m_videoSize;
};

// Items hash by path, so they can key unordered containers.
template <>
struct std::hash<ZKFileEoesModel> {
    size_t operator()(const ZKFileEoesModel& item) const { return item.hash(); }
};
