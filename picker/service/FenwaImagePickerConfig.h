#pragma once

// The process-wide picker configuration: the language of the picker's texts and the
// few picker options that code without access to the picker controller needs (the
// photo-library service, the cells, the previews). The picker controller writes it
// on the main thread; the photo-library service reads it on its background queues,
// so every value sits behind one mutex and readers on a worker take a snapshot().
// One shared instance for the process (sharedInstance), created on first use.

#include "platform/foundation/Bundle.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class FenwaImagePickerConfig {
public:
    // The options as they stood at one moment; what a request on a worker reads.
    struct Values {
        bool allowPickingImage { false };
        bool allowPickingVideo { false };
        bool showSelectedIndex { false };
        bool showPhotoCannotSelectLayer { false };
        bool notScaleImage { false };
        bool needFixComposition { false };
        std::optional<std::string> preferredLanguage;
        std::optional<std::string> appAlbumName;
        int64_t gifPreviewMaxImagesCount { 50 };
    };

    static std::shared_ptr<FenwaImagePickerConfig> sharedInstance();

    // The 26 language codes the picker's resource bundle has a string table for.
    static const std::set<std::string>& defaultSupportedLanguages();
    // The code chosen for a language tag: the longest supported code that is a prefix
    // of the tag (so "ko-KP-x" takes "ko-KP" rather than "ko"), else "en".
    static std::string languageCodeForLanguage(const std::string& language, const std::set<std::string>& supported);

    Values snapshot() const;

    bool allowPickingImage() const;
    void setAllowPickingImage(bool value);
    bool allowPickingVideo() const;
    void setAllowPickingVideo(bool value);
    bool showSelectedIndex() const;
    void setShowSelectedIndex(bool value);
    bool showPhotoCannotSelectLayer() const;
    void setShowPhotoCannotSelectLayer(bool value);
    bool notScaleImage() const;
    void setNotScaleImage(bool value);
    bool needFixComposition() const;
    void setNeedFixComposition(bool value);
    std::optional<std::string> appAlbumName() const;
    void setAppAlbumName(std::optional<std::string> value);
    int64_t gifPreviewMaxImagesCount() const;
    void setGifPreviewMaxImagesCount(int64_t value);
    std::set<std::string> supportedLanguages() const;
    void setSupportedLanguages(std::set<std::string> languages);

    // The value given to setPreferredLanguage (nil after creation), not the code chosen.
    std::optional<std::string> preferredLanguage() const;
    // Chooses the language from the given tag, or from the first of the system's
    // preferred languages when it is nil or empty, and points languageBundle at that
    // language's folder of the picker's resource bundle.
    void setPreferredLanguage(std::optional<std::string> language);
    // The code chosen by the last setPreferredLanguage ("pt" for "pt-BR").
    std::string languageCode() const;

    // The folder every picker text is looked up in; null when the resource bundle or
    // its language folder is missing (lookups then answer the English key).
    std::shared_ptr<tov::Bundle> languageBundle() const;
    void setLanguageBundle(std::shared_ptr<tov::Bundle> bundle);

    FenwaImagePickerConfig();

private:
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    Values m_values;
    std::set<std::string> m_supportedLanguages;
    std::string m_languageCode { "en" };
    std::shared_ptr<tov::Bundle> m_languageBundle;
};
