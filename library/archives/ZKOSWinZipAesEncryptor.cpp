/*
 * Encrypts one zip entry in place while authenticating the result. create draws the salt, derives
 * the keys and the verifier from the password and starts AES and HMAC; header then gives the bytes
 * to store first. Each encrypt call continues the keystream and the HMAC from where the last one
 * stopped, so the data must arrive in order. finish closes the HMAC and comes once, after the last
 * encrypt.
 */
#include "library/archives/ZKOSWinZipAesEncryptor.h"

// The key derivation runs SHA-1's own context (OpenSSL's low-level calls, kept in 3.x
// though marked old): through the generic interface each of its thousands of rounds
// costs allocations and copies that outweigh the hashing.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <cstring>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <vector>

namespace {

// The length of the AES key and of the HMAC key alike.
constexpr size_t kKeyBytes = 32;
constexpr int kRounds = 1000;
constexpr size_t kBlock = 16;
// Keystream is made this many blocks at a time.
constexpr size_t kKeystreamBlocks = 4096;

tov::Error cryptoError(const char* what)
{
    return tov::Error::make("ZKOSArchiveErrorDomain", -5, std::string("WinZip AES: ") + what);
}

// PBKDF2 with HMAC-SHA1. The keyed inner and outer states are hashed once and copied
// for every round, so a round costs two SHA-1 blocks.
void pbkdf2Sha1(std::string_view password, const unsigned char* salt, size_t saltLength, int rounds, unsigned char* out, size_t outLength)
{
    // HMAC wants a key of one whole 64-byte block: a shorter password is padded with these zeros,
    // and a longer one is replaced by its 20-byte SHA-1.
    unsigned char key[SHA_CBLOCK] {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
    else
        std::memcpy(key, password.data(), password.size());
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner;
    SHA_CTX outer;
    for (size_t i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, SHA_CBLOCK);
    for (size_t i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, SHA_CBLOCK);
    // The digest may be the same buffer as first, as in the rounds below: the input is fully
    // hashed before SHA1_Final writes over it.
    auto hmac = [&](const unsigned char* first, size_t firstLength, const unsigned char* second, size_t secondLength, unsigned char* digest) {
        SHA_CTX context = inner;
        SHA1_Update(&context, first, firstLength);
        if (secondLength > 0)
            SHA1_Update(&context, second, secondLength);
        SHA1_Final(digest, &context);
        context = outer;
        SHA1_Update(&context, digest, SHA_DIGEST_LENGTH);
        SHA1_Final(digest, &context);
    };
    // Each pass yields 20 bytes. The 82 bytes asked for by create take five passes, the last of
    // which gives only 2. The block number starts at 1 and goes into the hash big-endian.
    for (uint32_t block = 1; outLength > 0; ++block) {
        const unsigned char index[4] = { static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block) };
        unsigned char u[SHA_DIGEST_LENGTH];
        unsigned char t[SHA_DIGEST_LENGTH];
        hmac(salt, saltLength, index, sizeof index, u);
        std::memcpy(t, u, sizeof t);
        // Starts at 1 because the HMAC over the salt above was the first round.
        for (int round = 1; round < rounds; ++round) {
            hmac(u, sizeof u, nullptr, 0, u);
            for (size_t i = 0; i < sizeof t; ++i)
                t[i] ^= u[i];
        }
        size_t take = std::min(outLength, sizeof t);
        std::memcpy(out, t, take);
        out += take;
        outLength -= take;
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

}

struct ZKOSWinZipAesEncryptor::Crypto {
    EVP_CIPHER_CTX* cipher { nullptr };
    EVP_MAC* mac { nullptr };
    EVP_MAC_CTX* macContext { nullptr };
    std::vector<unsigned char> counters = std::vector<unsigned char>(kKeystreamBlocks * kBlock);
    std::vector<unsigned char> keystream = std::vector<unsigned char>(kKeystreamBlocks * kBlock);

    // The free functions accept null, so a Crypto that create abandons half built is released here
    // too.
    ~Crypto()
    {
        EVP_CIPHER_CTX_free(cipher);
        EVP_MAC_CTX_free(macContext);
        EVP_MAC_free(mac);
    }
};

tov::ErrorOr<std::unique_ptr<ZKOSWinZipAesEncryptor>> ZKOSWinZipAesEncryptor::create(std::string_view password)
{
    std::unique_ptr<ZKOSWinZipAesEncryptor> encryptor(new ZKOSWinZipAesEncryptor);
    if (RAND_bytes(encryptor->m_salt.data(), static_cast<int>(kSaltBytes)) != 1)
        return cryptoError("no random salt");
    // Bytes 0 to 31 are the AES key, 32 to 63 the HMAC key, and 64 and 65 the verifier.
    unsigned char keys[kKeyBytes * 2 + kVerifierBytes];
    pbkdf2Sha1(password, encryptor->m_salt.data(), kSaltBytes, kRounds, keys, sizeof keys);
    std::copy(keys + kKeyBytes * 2, keys + sizeof keys, encryptor->m_verifier.begin());

    auto crypto = std::make_unique<Crypto>();
    crypto->cipher = EVP_CIPHER_CTX_new();
    // ECB only turns counter blocks into keystream here. OpenSSL's own counter mode counts
    // big-endian, while this format needs little-endian counters, so encrypt lays them out itself.
    if (!crypto->cipher || EVP_EncryptInit_ex(crypto->cipher, EVP_aes_256_ecb(), nullptr, keys, nullptr) != 1)
        return cryptoError("AES cannot start");
    EVP_CIPHER_CTX_set_padding(crypto->cipher, 0);
    crypto->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    crypto->macContext = crypto->mac ? EVP_MAC_CTX_new(crypto->mac) : nullptr;
    char digest[] = "SHA1";
    OSSL_PARAM parameters[] = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end() };
    if (!crypto->macContext || EVP_MAC_init(crypto->macContext, keys + kKeyBytes, kKeyBytes, parameters) != 1)
        return cryptoError("HMAC cannot start");
    OPENSSL_cleanse(keys, sizeof keys);
    // Set only once everything has started, so encrypt and finish can use m_crypto without a null
    // check.
    encryptor->m_crypto = std::move(crypto);
    return encryptor;
}

// Defined here because the unique_ptr needs the complete Crypto type to delete it.
ZKOSWinZipAesEncryptor::~ZKOSWinZipAesEncryptor() = default;

std::string ZKOSWinZipAesEncryptor::header() const
{
    std::string bytes(reinterpret_cast<const char*>(m_salt.data()), kSaltBytes);
    bytes.append(reinterpret_cast<const char*>(m_verifier.data()), kVerifierBytes);
    return bytes;
}

tov::ErrorOr<void> ZKOSWinZipAesEncryptor::encrypt(char* bytes, size_t count)
{
    Crypto& crypto = *m_crypto;
    auto* data = reinterpret_cast<unsigned char*>(bytes);
    size_t done = 0;
    while (done < count) {
        // The keystream for the blocks this stretch touches, from the block the
        // position is in (counter = block number + 1, little-endian).
        uint64_t firstBlock = m_position / kBlock;
        // A call may begin inside a block. At position 20 with 30 bytes to go, firstBlock is 1,
        // skip is 4 and blocks is (4 + 30 + 15) / 16 = 3; the first counter is 2, and the first 4
        // keystream bytes are passed over.
        size_t skip = static_cast<size_t>(m_position % kBlock);
        size_t blocks = std::min(kKeystreamBlocks, (skip + count - done + kBlock - 1) / kBlock);
        std::fill(crypto.counters.begin(), crypto.counters.begin() + static_cast<std::ptrdiff_t>(blocks * kBlock), 0);
        for (size_t i = 0; i < blocks; ++i) {
            uint64_t counter = firstBlock + i + 1;
            // Lowest byte first: counter 258 is stored as 02 01 00 and so on. The upper 8 bytes of
            // the block stay zero.
            for (size_t b = 0; b < 8; ++b)
                crypto.counters[i * kBlock + b] = static_cast<unsigned char>(counter >> (8 * b));
        }
        int made = 0;
        if (EVP_EncryptUpdate(crypto.cipher, crypto.keystream.data(), &made, crypto.counters.data(), static_cast<int>(blocks * kBlock)) != 1)
            return cryptoError("AES failed");
        size_t usable = std::min(blocks * kBlock - skip, count - done);
        for (size_t i = 0; i < usable; ++i)
            data[done + i] ^= crypto.keystream[skip + i];
        // Must follow the XOR, as the code authenticates the encrypted bytes and not the plain
        // ones.
        if (EVP_MAC_update(crypto.macContext, data + done, usable) != 1)
            return cryptoError("HMAC failed");
        done += usable;
        // Kept across calls, so the split of an entry into calls does not change its output. After
        // an error the buffer may be partly encrypted.
        m_position += usable;
    }
    return {};
}

tov::ErrorOr<std::string> ZKOSWinZipAesEncryptor::finish()
{
    unsigned char code[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // HMAC-SHA1 gives 20 bytes, of which the first 10 are returned.
    if (EVP_MAC_final(m_crypto->macContext, code, &length, sizeof code) != 1 || length < kAuthCodeBytes)
        return cryptoError("HMAC failed");
    return std::string(reinterpret_cast<const char*>(code), kAuthCodeBytes);
}
