/*
 * Finds when and where a photo or movie was made and gives it as seconds since 1970 and a
 * GeoLocation. Photos go through libexif, with heicExif handing it the EXIF block of a HEIC, and
 * metadataFromExif reads the tags; movies go through the container tags that libavformat lists.
 * The date parsers share utcSeconds, which reads the clock time as UTC, and then subtract the zone
 * offset if there is one. A value that cannot be read stays empty and does not stop the other from
 * being read.
 */
#include "platform/photos/MediaMetadataReader.h"

#include "platform/photos/internal/FileStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <libheif/heif.h>
}

namespace tov {

namespace {

// Whole minutes go through timegm, which takes the fields as UTC whatever zone the process runs
// in; the seconds are added afterwards so that a fraction survives. 2023-05-01 12:34:56.5 gives
// 1682944440 + 56.5 = 1682944496.5.
std::optional<double> utcSeconds(int year, int month, int day, int hour, int minute, double second)
{
    // Checked first because timegm would roll month 13 over into the next year instead of failing.
    // Seconds may go up to just under 61, so a leap second 23:59:60 is accepted and counts as the
    // next midnight.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second >= 61)
        return std::nullopt;
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = 0;
    return static_cast<double>(timegm(&parts)) + second;
}

// "+HH:MM", "+HHMM", "+HH" or "Z" -> seconds east of UTC.
std::optional<int> zoneOffset(const char* text)
{
    if (*text == 'Z' || *text == 'z')
        return 0;
    if (*text != '+' && *text != '-')
        return std::nullopt;
    int sign = *text == '-' ? -1 : 1;
    std::string digits;
    // Colons are skipped and any other non-digit ends the number, so "+02:00" and "+0200" both
    // give the digits 0200 and 7200 seconds. "-0530" gives -(5 * 3600 + 30 * 60) = -19800.
    for (const char* p = text + 1; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
        else if (*p != ':')
            break;
    }
    // Requiring two or four digits also keeps std::stoi from being handed an empty string, on
    // which it throws.
    if (digits.size() != 2 && digits.size() != 4)
        return std::nullopt;
    int hours = std::stoi(digits.substr(0, 2));
    int minutes = digits.size() == 4 ? std::stoi(digits.substr(2, 2)) : 0;
    return sign * (hours * 3600 + minutes * 60);
}

std::string exifText(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry)
        return "";
    // Zero-filled and one byte longer than libexif is told, so the text stays terminated; a longer
    // value is cut.
    char buffer[256] = {};
    exif_entry_get_value(entry, buffer, sizeof buffer - 1);
    return buffer;
}

// Turns the three rationals for degrees, minutes and seconds into signed decimal degrees. 122, 1
// and 5232/100 give 122 + 1/60 + 52.32/3600 = 122.0312, and a reference of W makes it -122.0312.
std::optional<double> exifCoordinate(ExifData* data, ExifTag tag, ExifTag referenceTag)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], tag);
    // The values are read straight from the entry's bytes below, so format and count must be known
    // to fit first.
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 3)
        return std::nullopt;
    ExifByteOrder order = exif_data_get_byte_order(data);
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        ExifRational value = exif_get_rational(entry->data + i * exif_format_get_size(EXIF_FORMAT_RATIONAL), order);
        // A zero denominator drops the whole coordinate, since a place without its minutes would
        // be off by many kilometres.
        if (value.denominator == 0)
            return std::nullopt;
        parts[i] = static_cast<double>(value.numerator) / value.denominator;
    }
    double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    ExifEntry* reference = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], referenceTag);
    if (reference && reference->size > 0 && (reference->data[0] == 'S' || reference->data[0] == 'W'))
        degrees = -degrees;
    return degrees;
}

// Takes null and answers with empty metadata, so readImageMetadata need not check what the two
// EXIF sources gave it. The date and the place are read independently.
MediaMetadataReader::Metadata metadataFromExif(ExifData* data)
{
    MediaMetadataReader::Metadata metadata;
    if (!data)
        return metadata;
    std::string date = exifText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    // OffsetTimeOriginal (0x9011) is newer than libexif's tag table.
    std::string offset = exifText(data, EXIF_IFD_EXIF, static_cast<ExifTag>(0x9011));
    // DateTime in the main directory stands in only when DateTimeOriginal is missing or empty, not
    // when it fails to parse.
    if (date.empty())
        date = exifText(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    metadata.creationDate = MediaMetadataReader::parseExifDate(date, offset);

    auto latitude = exifCoordinate(data, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF));
    auto longitude = exifCoordinate(data, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF));
    // A location needs both halves within range; one alone is dropped.
    if (latitude && longitude && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180) {
        GeoLocation location { *latitude, *longitude, std::nullopt };
        ExifEntry* altitude = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE));
        if (altitude && altitude->format == EXIF_FORMAT_RATIONAL && altitude->components >= 1) {
            ExifRational value = exif_get_rational(altitude->data, exif_data_get_byte_order(data));
            // Altitude is an extra: when it is missing or has a zero denominator, the location is
            // kept without it.
            if (value.denominator) {
                double metres = static_cast<double>(value.numerator) / value.denominator;
                ExifEntry* reference = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE_REF));
                // A reference byte of 1 means below sea level, so 12 metres becomes -12.
                if (reference && reference->size > 0 && reference->data[0] == 1)
                    metres = -metres;
                location.altitude = metres;
            }
        }
        metadata.location = location;
    }
    return metadata;
}

// A HEIC keeps EXIF in a metadata item: a 4-byte offset to the TIFF header, then
// the TIFF data, which libexif reads once it is given the usual "Exif\0\0" header.
ExifData* heicExif(const std::string& path)
{
    // Each failed step falls through to the release calls and leaves exif null. A non-null result
    // belongs to the caller, who must unref it.
    heif_context* context = heif_context_alloc();
    ExifData* exif = nullptr;
    if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok) {
        heif_image_handle* handle = nullptr;
        if (heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
            heif_item_id id;
            // There is room for one identifier, so one EXIF block of the primary image is used.
            if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) == 1) {
                size_t size = heif_image_handle_get_metadata_size(handle, id);
                std::vector<uint8_t> block(size);
                if (size > 4 && heif_image_handle_get_metadata(handle, id, block.data()).code == heif_error_Ok) {
                    uint32_t skip = (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) | (uint32_t(block[2]) << 8) | block[3];
                    // The offset is big-endian and counts from the byte after itself. The size is
                    // known to exceed 4 here, so size - 4 cannot wrap, and the test leaves at
                    // least one byte to copy. An offset of 6 makes the copy start at block byte
                    // 10.
                    if (skip < size - 4) {
                        std::vector<uint8_t> data { 'E', 'x', 'i', 'f', 0, 0 };
                        data.insert(data.end(), block.begin() + 4 + skip, block.end());
                        // libexif copies what it keeps, so the vector may go out of scope.
                        exif = exif_data_new_from_data(data.data(), static_cast<unsigned>(data.size()));
                    }
                }
            }
            heif_image_handle_release(handle);
        }
    }
    heif_context_free(context);
    return exif;
}

} // namespace

// libexif tries the file itself first; only when it returns nothing is the file opened as a HEIC.
// The metadata holds its own values, so the EXIF data can be released before returning.
MediaMetadataReader::Metadata MediaMetadataReader::readImageMetadata(const std::string& path)
{
    ExifData* exif = exif_data_new_from_file(path.c_str());
    if (!exif)
        exif = heicExif(path);
    Metadata metadata = metadataFromExif(exif);
    if (exif)
        exif_data_unref(exif);
    return metadata;
}

MediaMetadataReader::Metadata MediaMetadataReader::readMovieMetadata(const std::string& path)
{
    Metadata metadata;
    AVFormatContext* format = nullptr;
    // On failure libavformat frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return metadata;
    auto value = [&](const char* key) -> std::string {
        AVDictionaryEntry* entry = av_dict_get(format->metadata, key, nullptr, 0);
        return entry && entry->value ? entry->value : "";
    };
    // The camera's own local date (with its zone) is better than the container's.
    for (const char* key : { "com.apple.quicktime.creationdate", "creation_time", "date" }) {
        // A missing tag reads as "", which does not parse, so both a missing and a malformed value
        // move on to the next key.
        if (auto date = parseISO8601(value(key))) {
            metadata.creationDate = date;
            break;
        }
    }
    for (const char* key : { "com.apple.quicktime.location.ISO6709", "location" }) {
        if (auto location = parseISO6709(value(key))) {
            metadata.location = location;
            break;
        }
    }
    // Closing frees the tag dictionary; the metadata holds parsed numbers and no pointers into it.
    avformat_close_input(&format);
    return metadata;
}

// Each number's sign also marks where the one before it ends, so strtod reads them one after
// another. "+37.3318-122.0312+010.000/" gives 37.3318, -122.0312 and altitude 10, and stops at the
// slash.
std::optional<GeoLocation> MediaMetadataReader::parseISO6709(const std::string& text)
{
    const char* cursor = text.c_str();
    double numbers[3];
    int count = 0;
    while (count < 3 && (*cursor == '+' || *cursor == '-')) {
        char* end = nullptr;
        numbers[count] = std::strtod(cursor, &end);
        if (end == cursor)
            return std::nullopt;
        cursor = end;
        ++count;
    }
    // The range test also turns away the form with degrees and minutes run together:
    // "+3719.9-12201.9" would read as latitude 3719.9.
    if (count < 2 || std::fabs(numbers[0]) > 90 || std::fabs(numbers[1]) > 180)
        return std::nullopt;
    if (*cursor != '\0' && *cursor != '/')
        return std::nullopt;
    GeoLocation location { numbers[0], numbers[1], std::nullopt };
    if (count == 3)
        location.altitude = numbers[2];
    return location;
}

std::optional<double> MediaMetadataReader::parseISO8601(const std::string& text)
{
    int year, month, day, hour, minute;
    double second = 0;
    int consumed = 0;
    // The separator and %n do not count towards the result, so 6 means that every field was read.
    // The seconds are read as a double to keep a fraction, and consumed marks where a zone may
    // start.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &second, &consumed) < 6)
        return std::nullopt;
    auto date = utcSeconds(year, month, day, hour, minute, second);
    if (!date)
        return std::nullopt;
    // In "2023-05-01T14:34:56+0200" consumed is 19, the rest is "+0200", and subtracting 7200
    // gives 12:34:56 UTC. A rest that is no zone is ignored.
    if (consumed > 0 && static_cast<size_t>(consumed) < text.size()) {
        if (auto offset = zoneOffset(text.c_str() + consumed))
            *date -= *offset;
    }
    return date;
}

std::optional<double> MediaMetadataReader::parseExifDate(const std::string& text, const std::string& offset)
{
    int year, month, day, hour, minute, second;
    // Blank or partly filled dates yield fewer than six numbers and give nothing.
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
        return std::nullopt;
    auto date = utcSeconds(year, month, day, hour, minute, second);
    if (date && !offset.empty()) {
        // The offset is east of UTC, so it is subtracted: 14:34:56 with "+02:00" is 12:34:56 UTC.
        // An offset that does not parse leaves the time as UTC.
        if (auto zone = zoneOffset(offset.c_str()))
            *date -= *zone;
    }
    return date;
}

} // namespace tov
