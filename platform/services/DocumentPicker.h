#pragma once

// Stand-in for the system document picker in import mode: a sheet lists the files of
// the device's shared files folder (the cloud drive a phone would browse), by default
// $TOVANIQUE_HOME/files, or the device settings' document_picker_folder, filtered by
// the content types asked for ("public.data" and "public.item": every file;
// "public.movie", "public.image", "public.audio": by extension). The chosen file is
// copied, on a global queue, into a new folder below the app's tmp/DocumentPickerInbox
// and that copy is handed to the delegate. Only regular files directly in the folder
// are offered (no links, no hidden files). Main thread only; the presenting screen
// holds the picker.

#include "platform/services/DocumentPickerDelegate.h"
#include "platform/services/PromptPresenter.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class ViewController;

class DocumentPicker : public std::enable_shared_from_this<DocumentPicker> {
public:
    static constexpr const char* kFolderKey = "document_picker_folder";
    static constexpr const char* kServiceName = "documents";

    static std::shared_ptr<DocumentPicker> create(std::vector<std::string> contentTypes);

    void setDelegate(std::weak_ptr<DocumentPickerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }

    void present(std::shared_ptr<ViewController> from);

    // The folder browsed and the files offered now, sorted by name.
    static std::filesystem::path sourceFolder();
    std::vector<std::filesystem::path> offeredFiles() const;
    static bool matchesContentType(const std::filesystem::path& file, const std::string& contentType);

private:
    explicit DocumentPicker(std::vector<std::string> contentTypes);
    void picked(const std::filesystem::path& source);
    template <typename Call>
    void tell(Call call);

    const std::vector<std::string> m_contentTypes;

    // Main thread only.
    std::weak_ptr<DocumentPickerDelegate> m_delegate;
    std::shared_ptr<PromptPresenter> m_presenter;
};

} // namespace tov
