/*
 * Supplies photo library tests with temporary folders, generated picture and movie files, prompts
 * with preset answers, and a gtest fixture that joins them to one library. Pictures start as the
 * gradient from makeImage and are encoded, and makeJpeg then splices an EXIF block into the
 * result; writeFixture puts such bytes on disk and createAsset turns a file into an asset. SetUp
 * only prepares the folder and the configuration, so a test adjusts the configuration first and
 * then calls openLibrary before it uses library.
 */
#pragma once

// Test support of the photo library: a library of its own in a temporary folder
// (shared for the test's length), fixtures made here (JPEG and PNG with the graphics
// encoder, EXIF blocks with libexif, movies with the media layer's writer through the
// shared clip fixtures) and prompts that tests answer.

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/VideoOrientation.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AuthorizationPrompt.h"
#include "platform/photos/ConfirmationPrompt.h"
#include "platform/photos/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libexif/exif-data.h>
}

namespace tov::test {

// mkdtemp replaces the X characters inside pattern itself, so the string passed in is also the
// path returned. The caller removes the folder.
inline std::string makeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tov-photos-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// An opaque gradient, so encoders have something to encode.
inline std::shared_ptr<Image> makeImage(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Integer steps from 0 to 255: a width of 5 gives 0, 63, 127, 191, 255. The max keeps
            // a one-pixel side from dividing by zero.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = 128;
            p[3] = 255;
        }
    }
    return Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue();
}

// A field left unset, or empty for the two strings, leaves its tag out of the JPEG. The
// coordinates are written only when both are present.
struct ExifFields {
    std::optional<int> orientation;
    std::string dateTimeOriginal;
    std::string offsetTimeOriginal;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// Adds an entry with room for the given number of components and returns it for the caller to
// fill. The IFD holds its own reference, so after the unrefs data is the owner and the pointer is
// good only until data is released. Add a tag to an IFD at most once: libexif turns a second one
// away, and the last unref would then free the entry being returned.
inline ExifEntry* addExifEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components)
{
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = exif_format_get_size(format) * components;
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_mem_unref(mem);
    exif_entry_unref(entry);
    return entry;
}

// EXIF text counts its terminating zero, so "N" is stored as two components.
inline void setExifAscii(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text)
{
    ExifEntry* entry = addExifEntry(data, ifd, tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(text.size() + 1));
    std::memcpy(entry->data, text.c_str(), text.size() + 1);
}

// Stores degrees, minutes and seconds as unsigned rationals and moves the sign into the reference
// tag. 48.8582 becomes 48/1, 51/1 and 29520/1000; -48.8582 stores the same numbers with the
// negative letter. Zero counts as positive.
inline void setExifCoordinate(ExifData* data, ExifTag tag, ExifTag referenceTag, double value, char positive, char negative)
{
    ExifEntry* entry = addExifEntry(data, EXIF_IFD_GPS, tag, EXIF_FORMAT_RATIONAL, 3);
    double degrees = std::abs(value);
    ExifRational parts[3] = {
        { static_cast<ExifLong>(degrees), 1 },
        { static_cast<ExifLong>((degrees - static_cast<int>(degrees)) * 60), 1 },
        { static_cast<ExifLong>(std::lround(std::fmod(degrees * 3600, 60) * 1000)), 1000 },
    };
    for (int i = 0; i < 3; ++i)
        exif_set_rational(entry->data + 8 * i, EXIF_BYTE_ORDER_INTEL, parts[i]);
    setExifAscii(data, EXIF_IFD_GPS, referenceTag, std::string(1, value < 0 ? negative : positive));
}

// A JPEG of width x height stored pixels carrying the given EXIF fields.
inline std::vector<uint8_t> makeJpeg(int width, int height, const ExifFields& fields = {})
{
    auto jpeg = makeImage(width, height)->jpegData(0.9).releaseValue();
    ExifData* data = exif_data_new();
    // The values below are written in this same byte order; the two have to agree or readers would
    // swap the numbers.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    if (fields.orientation) {
        ExifEntry* entry = addExifEntry(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 1);
        exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(*fields.orientation));
    }
    if (!fields.dateTimeOriginal.empty())
        setExifAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, fields.dateTimeOriginal);
    if (!fields.offsetTimeOriginal.empty())
        setExifAscii(data, EXIF_IFD_EXIF, static_cast<ExifTag>(0x9011), fields.offsetTimeOriginal);
    if (fields.latitude && fields.longitude) {
        // The casts are needed because libexif defines the GPS tags as macros outside the ExifTag
        // enumerators, their numbers overlapping those of other tags.
        setExifCoordinate(data, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), *fields.latitude, 'N', 'S');
        setExifCoordinate(data, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF), *fields.longitude, 'E', 'W');
    }
    unsigned char* block = nullptr;
    unsigned int size = 0;
    // The saved block already begins with the Exif header, so it can follow the segment length
    // directly. It is an allocation separate from data, released with free below.
    exif_data_save_data(data, &block, &size);
    exif_data_unref(data);
    // A JPEG segment's length counts its own two bytes but not the marker. A 300-byte block gives
    // 302, stored high byte first as 0x01 0x2E.
    unsigned length = size + 2;
    std::vector<uint8_t> result;
    result.reserve(jpeg.size() + size + 4);
    // The start-of-image marker, the first two bytes of the encoded JPEG, has to stay in front.
    // The EXIF segment goes right behind it, and the rest of the picture follows from byte 2.
    for (uint8_t byte : { jpeg[0], jpeg[1], uint8_t { 0xFF }, uint8_t { 0xE1 }, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF) })
        result.push_back(byte);
    result.insert(result.end(), block, block + size);
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    std::free(block);
    return result;
}

inline std::vector<uint8_t> makePng(int width, int height)
{
    return makeImage(width, height)->pngData().releaseValue();
}

// A short silent H.264 movie written by the media layer's own writer (the shared
// clip fixtures): a moving grey gradient, the container from the extension (.mov,
// .mp4, .m4v), the given container metadata and a display rotation of rotationDegrees
// (90 reads back as the quarter turn (0, 1, −1, 0)); any file at path is replaced.
inline void writeMovie(const std::string& path, int width, int height, int framesPerSecond, int frames,
    const std::map<std::string, std::string>& metadata = {}, int rotationDegrees = 0)
{
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameDuration = MediaTime::make(1, framesPerSecond);
    spec.seconds = double(frames) / framesPerSecond;
    spec.metadata = metadata;
    const std::string extension = std::filesystem::path(path).extension().string();
    spec.fileType = extension == ".mov" ? kFileTypeQuickTimeMovie : extension == ".m4v" ? kFileTypeAppleM4V
                                                                                        : kFileTypeMPEG4;
    // Computed through M_PI, the cosine of 90 degrees comes out near 6e-17 instead of 0, hence the
    // snapping.
    spec.transform = VideoOrientation::snapped(AffineTransform::makeRotation(rotationDegrees * M_PI / 180));
    // Plane 0 is brightness: row y of frame index gets (index * 7 + y) modulo 256, so row 10 of
    // frame 2 is 24 and the pattern shifts from frame to frame. The two colour planes stay at the
    // neutral 128. They have half the size, rounded up, so a width of 5 needs 3 columns.
    spec.paint = [](PixelBuffer& picture, int index) {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane ? (picture.height() + 1) / 2 : picture.height();
            const int columns = plane ? (picture.width() + 1) / 2 : picture.width();
            for (int y = 0; y < rows; ++y)
                std::memset(picture.baseAddressOfPlane(plane) + y * picture.bytesPerRowOfPlane(plane), plane ? 128 : (index * 7 + y) & 0xFF, size_t(columns));
        }
    };
    // Tests write their fixtures again in loops; the writer never replaces a file.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    makeClipAt(path, spec);
}

// Answers the access question with a fixed answer and counts how often it was asked.
class FixedAuthorizationPrompt final : public AuthorizationPrompt {
public:
    explicit FixedAuthorizationPrompt(AuthorizationAnswer answer)
        : m_answer(std::move(answer))
    {
    }
    // With holdReply set, the reply is kept and the request stays pending until the test calls
    // heldReply; a later request replaces the one kept. The count goes up first, so held requests
    // are included.
    void promptForAuthorization(AccessLevel, std::function<void(AuthorizationAnswer)> reply) override
    {
        ++asked;
        if (holdReply) {
            std::lock_guard lock(m_mutex);
            heldReply = std::move(reply);
            return;
        }
        reply(m_answer);
    }
    std::atomic<int> asked { 0 };
    bool holdReply { false };
    std::function<void(AuthorizationAnswer)> heldReply;
    AuthorizationAnswer answer() const { return m_answer; }

private:
    std::mutex m_mutex;
    AuthorizationAnswer m_answer;
};

// Gives each confirmation the same preset answer and keeps the requests in order for the test to
// inspect. The reply runs inside confirm with the mutex held, so it must not ask this prompt
// again.
class FixedConfirmationPrompt final : public ConfirmationPrompt {
public:
    explicit FixedConfirmationPrompt(bool confirm)
        : m_confirm(confirm)
    {
    }
    void confirm(const ConfirmationRequest& request, std::function<void(bool)> reply) override
    {
        std::lock_guard lock(m_mutex);
        requests.push_back(request);
        reply(m_confirm);
    }
    std::vector<ConfirmationRequest> requests;

private:
    std::mutex m_mutex;
    bool m_confirm;
};

// Collects every change it is told of, on whatever thread tells it.
class RecordingObserver final : public PhotoLibraryChangeObserver {
public:
    void photoLibraryDidChange(const PhotoChange& change) override
    {
        std::lock_guard lock(mutex);
        changes.push_back(change);
        // Runs with mutex held: the callback may read changes directly but must not call count(),
        // which takes the same lock.
        onChange();
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return changes.size();
    }
    std::mutex mutex;
    std::vector<PhotoChange> changes;
    std::function<void()> onChange = [] {};
};

// A library of the test's own, shared for its length.
class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder();
        configuration.rootPath = folder + "/photos";
        configuration.cloudDownloadSeconds = 2.0;
    }
    void TearDown() override
    {
        // Requests, listings and changes still on their workers use this library and
        // its folder: they end first.
        waitForWorkers();
        // Both the shared reference and the fixture's own go before the folder is deleted, so
        // neither keeps a library open over missing files.
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
        library.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A test may call this again to reopen the same root. The old library leaves the shared slot
    // and the fixture first, so the fixture never holds two at once. If opening fails,
    // ASSERT_FALSE returns from this function only, and library stays null.
    void openLibrary()
    {
        if (library)
            PhotoLibrary::setSharedPhotoLibrary(nullptr);
        library.reset();
        auto opened = PhotoLibrary::open(configuration);
        ASSERT_FALSE(opened.isError()) << opened.error().toString();
        library = opened.releaseValue();
        PhotoLibrary::setSharedPhotoLibrary(library);
        library->setConfirmationPrompt(confirmation);
    }

    std::string writeFixture(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder + "/" + name;
        writeBytes(path, bytes);
        return path;
    }

    // Creates an asset from a file; returns its identifier.
    std::string createAsset(const std::string& path, bool video = false)
    {
        std::string identifier;
        auto result = library->performChangesAndWait([&] {
            auto request = video ? AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path)
                                 : AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
            identifier = request->placeholderForCreatedAsset()->localIdentifier;
        });
        // A failed change marks the test as failed but does not stop it; the caller still gets
        // whatever identifier the block had set.
        EXPECT_FALSE(result.isError()) << result.error().toString();
        return identifier;
    }

    std::string folder;
    PhotoLibraryConfiguration configuration;
    std::shared_ptr<PhotoLibrary> library;
    std::shared_ptr<FixedConfirmationPrompt> confirmation = std::make_shared<FixedConfirmationPrompt>(true);
};

} // namespace tov::test
