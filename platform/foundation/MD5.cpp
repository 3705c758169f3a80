/*
 * Computes MD5 digests through OpenSSL's EVP interface and returns them as hexadecimal text. Both
 * entry points share the same steps: startDigest makes an initialised context, EVP_DigestUpdate
 * feeds it bytes, and finishDigest closes it and formats the result. Bytes in memory go in with
 * one call, a file goes in block by block, so memory use does not grow with the file's size.
 */
#include "platform/foundation/MD5.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

namespace tov {

namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes two digits per byte, high half first: 0x3A becomes "3a", so MD5's 16 bytes become 32
// characters.
std::string toHex(const unsigned char* digest, unsigned length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

DigestContext startDigest()
{
    DigestContext context(EVP_MD_CTX_new());
    // Only allocation failure can fail here, which the rest of the program treats as fatal.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        std::abort();
    return context;
}

std::string finishDigest(EVP_MD_CTX* context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return toHex(digest, length);
}

} // namespace

std::string MD5::hex(std::string_view bytes)
{
    auto context = startDigest();
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return finishDigest(context.get());
}

ErrorOr<std::string> MD5::hexOfFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Error::fromErrno(errno, path);
    auto context = startDigest();
    // 64 KiB blocks: large enough for sequential-read speed, small enough for any stack.
    static constexpr size_t kBlockSize = 64 * 1024;
    auto block = std::make_unique<unsigned char[]>(kBlockSize);
    while (true) {
        size_t count = std::fread(block.get(), 1, kBlockSize, file.get());
        if (count > 0)
            EVP_DigestUpdate(context.get(), block.get(), count);
        // A short count means either end of file or a read error, and only ferror tells them
        // apart. A file of exactly 64 KiB fills the first read, so a second one returns 0 and ends
        // the loop.
        if (count < kBlockSize) {
            if (std::ferror(file.get()))
                return Error::fromErrno(errno ? errno : EIO, path);
            break;
        }
    }
    return finishDigest(context.get());
}

} // namespace tov
