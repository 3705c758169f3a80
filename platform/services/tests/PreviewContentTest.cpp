/*
 * Checks how a file becomes something a preview can show. The sniffer decides the kind of a path
 * from its content, and the preview content loader turns text into UTF-8 chunks of limited size,
 * or describes a file it can't show by name, kind and size. Files are written to temporary paths
 * with contents chosen to sit on the edges: a character across the read limit, a misleading
 * extension, a null byte. The expected values fix where text is cut and how sizes are rounded.
 */
#include "MediaFixtures.h"
#include "PreviewTestFiles.h"

#include "platform/foundation/TextEncoding.h"
#include "platform/media/Asset.h"
#include "platform/services/FileContentSniffer.h"
#include "platform/services/PreviewContent.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tov {
namespace {

// Puts a line feed after each chunk, so the result equals the source only if a cut at a line break
// drops that break from the chunk.
std::string joined(const std::vector<std::string>& chunks)
{
    std::string text;
    for (const auto& chunk : chunks)
        text += chunk + "\n";
    return text;
}

TEST(PreviewContent, TextIsCutIntoRowsAtLineBreaksAndNeverInsideACharacter)
{
    std::string lines;
    // The numbers make lines of 11 to 13 bytes, 3790 in total, so at most 256 bytes per chunk
    // needs at least 15 chunks, well over the 10 asked for below.
    for (int i = 0; i < 300; ++i)
        lines += "line " + std::to_string(i) + " 行\n";
    auto chunks = PreviewContent::chunksOfText(lines, 256);
    EXPECT_GT(chunks.size(), 10u);
    EXPECT_EQ(joined(chunks), lines) << "rows end where lines end";
    for (const auto& chunk : chunks)
        EXPECT_LE(chunk.size(), 256u);

    // One long line of three-byte characters has no break to cut at.
    std::string wide;
    // Comes to 3000 bytes. The limit of 100 isn't a multiple of three, so a full piece can hold 33
    // characters, or 99 bytes; a cut at exactly 100 would split the next one.
    for (int i = 0; i < 1000; ++i)
        wide += "中";
    auto pieces = PreviewContent::chunksOfText(wide, 100);
    std::string together;
    for (const auto& piece : pieces) {
        EXPECT_TRUE(TextEncoding::isValidUTF8(piece));
        EXPECT_LE(piece.size(), 100u);
        // Joined without line feeds this time: a cut inside a line drops nothing, so the pieces
        // alone must give back the text.
        together += piece;
    }
    EXPECT_EQ(together, wide);
    EXPECT_TRUE(PreviewContent::chunksOfText("", 100).empty());
}

TEST(PreviewContent, ReadsTheFirstMebibyteOfUTF8OrGB18030TextEvenWhenACharacterStraddlesTheCut)
{
    const size_t limit = PreviewContent::kMaximumTextBytes;
    struct Case {
        const char* name;
        std::string bytes;
        std::string expectedStart;
    };
    // One byte short of the limit, then a character that crosses it.
    const std::string utf8 = std::string(limit - 1, 'a') + "中文 and more after the cut\n";
    // Here the crossing character takes two bytes, one on each side of the limit; in UTF-8 it
    // takes three, with two of them beyond. Both must be dropped whole rather than make the file
    // count as undecodable.
    const std::string gb = test::gb18030(std::string(limit - 1, 'b') + "中文 and more\n");
    const Case cases[] = {
        { "utf8.txt", utf8, std::string(limit - 1, 'a') },
        { "gb.txt", gb, std::string(limit - 1, 'b') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::temporaryPath(c.name);
        test::writeBytes(path, c.bytes);
        EXPECT_EQ(FileContentSniffer::kindOfFileAtPath(path), FileContentKind::Text);
        auto content = PreviewContent::load(path);
        ASSERT_EQ(content.kind, PreviewContent::Kind::Text);
        std::string text;
        for (const auto& chunk : content.textChunks)
            text += chunk;
        EXPECT_EQ(text, c.expectedStart) << "the cut character is dropped, nothing after the first MiB is read";
    }
}

TEST(PreviewContent, TellsKindsByContentNotByName)
{
    const std::string picture = test::temporaryPath("picture.pdf");
    test::writeQuartersPNG(picture, 8, 8);
    const std::string pdf = test::temporaryPath("document.jpg");
    test::writePDF(pdf, { Color::red() });
    const std::string gb = test::temporaryPath("gb.bin");
    test::writeBytes(gb, test::gb18030("你好，世界\n"));
    const std::string binary = test::temporaryPath("binary.txt");
    // The length is given because the text contains a null byte; without it the string would end
    // after "ab" and the file would be plain text.
    test::writeBytes(binary, std::string("ab\x00\x01 cd", 7));
    const std::string invalid = test::temporaryPath("invalid.txt");
    // The byte FF can't occur in UTF-8 and can't start a character in GB 18030, so neither
    // decoding accepts this file.
    test::writeBytes(invalid, "\xFF\xFF\xFF\xFF text");
    const std::string empty = test::temporaryPath("empty.txt");
    test::writeBytes(empty, "");
    test::ClipSpec spec;
    spec.seconds = 0.3;
    const std::string clip = test::makeClip("clip.dat", spec);
    const std::string folder = test::temporaryPath("folder.mp4");
    std::filesystem::create_directory(folder);
    // An empty file has no content to judge by and is Other, not Text. The device at the end would
    // supply zeros without end, so judging it must not depend on reaching the end of the file.
    const std::pair<std::string, FileContentKind> cases[] = {
        { picture, FileContentKind::Picture },
        { pdf, FileContentKind::PDF },
        { gb, FileContentKind::Text },
        { binary, FileContentKind::Other },
        { invalid, FileContentKind::Other },
        { empty, FileContentKind::Other },
        { clip, FileContentKind::Media },
        { folder, FileContentKind::Folder },
        { test::temporaryPath("missing"), FileContentKind::Missing },
        { "/dev/zero", FileContentKind::Other },
    };
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FileContentSniffer::kindOfFileAtPath(path), kind);
        // Only media hands back the asset it probed, ready for the caller's use.
        std::shared_ptr<Asset> probed;
        EXPECT_EQ(FileContentSniffer::kindOfFileAtPath(path, &probed), kind);
        EXPECT_EQ(probed != nullptr, kind == FileContentKind::Media);
        if (probed) {
            EXPECT_EQ(probed->path(), path);
        }
    }
    // A missing file still gets a usable description: the name comes from the path, the kind falls
    // back to "Document" as there is no extension, and the size stays unset rather than 0.
    auto gone = PreviewContent::load(test::temporaryPath("missing"));
    EXPECT_EQ(gone.kind, PreviewContent::Kind::Empty);
    EXPECT_EQ(gone.name, "missing");
    EXPECT_EQ(gone.kindDescription, "Document");
    EXPECT_FALSE(gone.fileSize);
    auto dir = PreviewContent::load(folder);
    EXPECT_EQ(dir.kindDescription, "Folder");
}

TEST(PreviewContent, FileSizesReadAsThePlatformWritesThem)
{
    // Units step by 1000, not 1024. Kilobytes are rounded to whole numbers, so 12345 gives 12 KB,
    // while 999999 would round to 1000 KB and moves up to 1 MB. Megabytes show a decimal when
    // there is one, as in 3.4 MB.
    const std::pair<uint64_t, const char*> cases[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 12345, "12 KB" },
        { 999499, "999 KB" },
        { 999999, "1 MB" },
        { 3400000, "3.4 MB" },
        { 5000000000, "5 GB" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PreviewContent::fileSizeDescription(bytes), text) << bytes;
}

}
} // namespace tov
