#pragma once

// The rar reader behind the rar adaptor, on libarchive: RAR4 and RAR5 archives, single or
// in volumes ("x.partN.rar", or "x.rar" with "x.r00", "x.r01"...). No library here can
// decrypt RAR, so no password is ever needed or right, and an archive with an encrypted
// entry fails with "Encrypted RAR archives are not supported", leaving nothing. Used on
// one thread at a time.

#include "library/archives/ZKOSArchiveSkippedEntry.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ZKOSRarReader {
public:
    // nullptr for an empty path.
    static std::shared_ptr<ZKOSRarReader> create(std::string path);

    void setPassword(std::string password) { m_password = std::move(password); }
    // NO: no password could be used.
    bool isPasswordProtected() const { return false; }
    bool validatePassword() const { return false; }

    // Extracts every entry into the folder; skippedEntries receives those not written.
    bool extractFilesToOverwriteError(const std::string& destination, bool overwrite, tov::Error* error,
        std::vector<ZKOSArchiveSkippedEntry>* skippedEntries, const std::atomic<bool>* cancelled = nullptr);

private:
    explicit ZKOSRarReader(std::string path);

    std::string m_path;
    std::string m_password;
};
