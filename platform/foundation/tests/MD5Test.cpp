/*
 * Checks string digests against known vectors, then uses the string digest as the reference for
 * the digest of files. The file test writes into a temporary folder of its own and removes it at
 * the end.
 */
#include "platform/foundation/MD5.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tov;

TEST(MD5, MatchesTheRfc1321TestSuite)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(MD5::hex(input), expected);
    }
}

TEST(MD5, FileDigestEqualsTheDigestOfItsBytesAcrossBlockBoundaries)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/tov-md5-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::filesystem::path folder = folderTemplate;
    // Sizes around the reader's 64 KiB block, including a file of exactly one block.
    for (size_t size : { size_t(0), size_t(65535), size_t(65536), size_t(65537), size_t(200003) }) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The bytes repeat every 1792 positions, and 65536 is not a multiple of that, so
        // neighbouring 64 KiB blocks differ. Reading a block twice or in the wrong order would
        // therefore change the digest.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        auto path = folder / ("file-" + std::to_string(size));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        auto digest = MD5::hexOfFile(path.string());
        ASSERT_FALSE(digest.isError()) << digest.error().toString();
        EXPECT_EQ(digest.value(), MD5::hex(bytes));
    }
    // A missing file must surface as an error with the errno value, not as the digest of empty
    // input.
    auto missing = MD5::hexOfFile((folder / "missing").string());
    ASSERT_TRUE(missing.isError());
    EXPECT_EQ(missing.error().code, ENOENT);
    std::filesystem::remove_all(folder);
}
