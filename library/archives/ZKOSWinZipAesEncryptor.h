#pragma once

// WinZip AES-256 encryption of one zip entry's data, as the format defines it: a random
// 16-byte salt, keys derived with PBKDF2-HMAC-SHA1 (1,000 rounds), a 2-byte password
// verifier, AES in counter mode with a little-endian counter starting at 1, and the
// first 10 bytes of an HMAC-SHA1 over the encrypted data as the authentication code.
// The entry's stored data is salt + verifier + encrypted data + code. On OpenSSL.
//
// One instance per entry, used by one thread at a time: made on any thread (the key
// derivation is the costly part), then fed the compressed data in order.

#include "platform/foundation/ErrorOr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ZKOSWinZipAesEncryptor {
public:
    static constexpr size_t kSaltBytes = 16;
    static constexpr size_t kVerifierBytes = 2;
    static constexpr size_t kAuthCodeBytes = 10;
    // What the encryption adds to an entry's compressed size.
    static constexpr size_t kOverheadBytes = kSaltBytes + kVerifierBytes + kAuthCodeBytes;

    static tov::ErrorOr<std::unique_ptr<ZKOSWinZipAesEncryptor>> create(std::string_view password);
    ~ZKOSWinZipAesEncryptor();
    ZKOSWinZipAesEncryptor(const ZKOSWinZipAesEncryptor&) = delete;
    ZKOSWinZipAesEncryptor& operator=(const ZKOSWinZipAesEncryptor&) = delete;

    // Salt and verifier: the bytes that come before the encrypted data.
    std::string header() const;
    // Encrypts the next bytes of the entry in place.
    tov::ErrorOr<void> encrypt(char* bytes, size_t count);
    // The authentication code of everything encrypted.
    tov::ErrorOr<std::string> finish();

private:
    ZKOSWinZipAesEncryptor() = default;

    std::array<unsigned char, kSaltBytes> m_salt {};
    std::array<unsigned char, kVerifierBytes> m_verifier {};
    struct Crypto;
    std::unique_ptr<Crypto> m_crypto;
    uint64_t m_position { 0 };
};
