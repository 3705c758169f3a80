#pragma once

// The string class's formatting helpers: the short texts the interface shows for file
// sizes, bit rates, play times, dates and percentages, plus an MD5 key, a regular
// expression capture, a blank-text fallback and a UTF-8-or-GB 18030 decoder.
// Stateless; any thread. No helper divides by zero or turns a NaN or an infinity
// into an integer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZKStringFormat {

// Binary units: "1023B", "1.0KB", "1.0MB", "1.0GB".
std::string stringWithFileSize(uint64_t bytes);
// Decimal units: "999B", "1.0KB", "1000.0KB", "1.0MB", "2.50GB" (gigabytes with two decimals).
std::string stringWithFileSizeInThousands(uint64_t bytes);
// Decimal bit-rate units: "999bps", "1.0Kbps", "3.5Mbps", "1.0Gbps".
std::string stringWithBitRate(uint64_t bitsPerSecond);
std::string stringWithBitRateInThousands(uint64_t bitsPerSecond);
// "%4.2f %@" with bytes, KB, MB ... YB; exactly 1024 bytes stays "1024.00 bytes".
std::string humanReadableStringFromBytes(uint64_t bytes);

// A number with its unit ("73.10 GB") or any other left-to-right value, ready to be
// set into a sentence of the app's language. Right to left (Arabic, Hebrew), the text
// comes wrapped in a first-strong isolate (U+2068 ... U+2069), so the sentence's
// direction cannot tear it apart ("GB 73.10"); in any other language it is returned as
// it is.
std::string embeddableInSentence(std::string_view value);

// Minutes and seconds without an hour field: -1 gives "--:--", 9 gives "0:09",
// 3600 gives "60:00".
std::string getNewTimeFromDurationSecond(int64_t seconds);
// The milliseconds divided by 1000, truncated toward zero (so -500 gives "0:00").
std::string timeDisplayForMillisecond(int64_t milliseconds);
// The length of a whole video or audio item, as the photo picker and the Photos app
// show it: the nearest whole second (an exact half to the even neighbour, as "%0.0f"
// prints), so a 5.8 s clip reads 0:06 wherever it is listed. Not for a position on a
// clock, which counts whole seconds gone. Not finite gives "--:--".
std::string lengthDisplayForSeconds(double seconds);
// A colon-separated time back to whole seconds: "1:30" is 90, "1:00:05" is 3605.
// Pieces read as integers the way a leading-number scan does ("x" reads as 0).
int64_t durationSeondAntiFormat(std::string_view time);

// "%ld%%" of value x 100 truncated: 0.5 gives "50%". NaN gives "0%"; values beyond
// the integer range are clamped to it.
std::string percentIntegerForFloat(float value);

// The locale's short date without time ("1/2/24" in US English), in local time.
std::string dateDisplayStringForDate(std::chrono::system_clock::time_point date);
// The short date with the medium time style ("1/2/24, 3:04:05 PM"), in local time.
std::string dateTimeDisplayStringForDate(std::chrono::system_clock::time_point date);

// MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string md5ForString(std::string_view text);

// The bytes decoded as UTF-8; when they are not UTF-8, as GB 18030 (names from older
// archives and file systems); never invalid UTF-8.
std::string stringWithUTF8ORGBKString(std::string_view bytes);

// The first match of pattern in text: the capture group at groupIndex when the pattern
// has groups, the whole match when it has none. Nothing when there is no match, the
// pattern does not compile, or the group does not exist.
std::optional<std::string> stringWithRegexRangeIndex(std::string_view text, std::string_view pattern, int groupIndex);
std::optional<std::string> stringWithRegex(std::string_view text, std::string_view pattern);
// Everything after the last dot that follows at least one character: "a.tar.gz" gives
// "gz"; "clip" and ".hidden" give nothing.
std::optional<std::string> extension(std::string_view fileName);

// text when it is present and not blank after trimming, otherwise replacement.
std::string checkStringReplaceIfNotValid(const std::optional<std::string>& text, const std::string& replacement);

}
