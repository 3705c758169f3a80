/*
 * Lets the user choose a file from one folder on a sheet and hands the delegate a private copy of
 * it. present() lists the matching files as buttons, picked() copies the chosen one on a
 * background queue, and the result returns to the main queue for the delegate. The pending steps
 * hold the picker weakly, so its owner must keep it until the delegate has been told; otherwise no
 * outcome is reported.
 */
#include "platform/services/DocumentPicker.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemText.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

namespace {

// Entries here and in the two sets below are lower case without the dot, the form
// lowercaseExtension() returns; an entry such as ".MP4" would never match.
const std::set<std::string> kMovieExtensions { "mp4", "mov", "m4v", "avi", "mkv", "3gp", "webm" };
const std::set<std::string> kImageExtensions { "jpg", "jpeg", "png", "gif", "heic", "heif", "webp", "bmp", "tif", "tiff" };
const std::set<std::string> kAudioExtensions { "mp3", "m4a", "aac", "wav", "flac", "ogg", "caf" };

// Turns "Clip.MP4" into "mp4"; a name without an extension gives an empty string, which is in none
// of the sets.
std::string lowercaseExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Copies source to a new file at target (created exclusively); a partial copy is
// removed on failure.
ErrorOr<void> copyExclusively(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // O_NOFOLLOW makes the open fail if the file has been replaced by a symbolic link since it was
    // listed; offeredFiles() leaves links out as well.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return Error::fromErrno(errno, source.string());
    // O_EXCL refuses an existing target, so the unlink on failure below can only concern a file
    // this call created.
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        // Saved first, since close() may overwrite errno.
        int error = errno;
        ::close(in);
        return Error::fromErrno(error, target.string());
    }
    // 1 MiB per read keeps the copy fast without holding a large file in memory.
    std::vector<char> buffer(1 << 20);
    int failure = 0;
    while (true) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = errno;
            break;
        }
        if (got == 0)
            break;
        // write() may take less than it was given. If 1,048,576 bytes were read and the first
        // write takes 600,000, the next one starts at that offset with the remaining 448,576.
        ssize_t done = 0;
        while (done < got) {
            ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // A write that returns 0 sets no errno, so EIO stands in; without a nonzero
                // failure the outer loop would read on and leave a gap in the copy.
                failure = put < 0 ? errno : EIO;
                break;
            }
            done += put;
        }
        if (failure)
            break;
    }
    ::close(in);
    // close() can report a write error that was delayed until then, so it counts as a failed copy
    // unless an earlier error is already recorded.
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(target.c_str());
        return Error::fromErrno(failure, target.string());
    }
    return {};
}

} // namespace

std::shared_ptr<DocumentPicker> DocumentPicker::create(std::vector<std::string> contentTypes)
{
    return std::shared_ptr<DocumentPicker>(new DocumentPicker(std::move(contentTypes)));
}

DocumentPicker::DocumentPicker(std::vector<std::string> contentTypes)
    : m_contentTypes(std::move(contentTypes))
{
}

std::filesystem::path DocumentPicker::sourceFolder()
{
    std::string folder = DeviceSettings::current()->string(kFolderKey);
    // An empty setting falls back to the "files" folder in the device's home.
    return folder.empty() ? Sandbox::current()->home() / "files" : std::filesystem::path(folder);
}

bool DocumentPicker::matchesContentType(const std::filesystem::path& file, const std::string& contentType)
{
    // These general types accept any file, even one without an extension.
    if (contentType == "public.data" || contentType == "public.item" || contentType == "public.content")
        return true;
    std::string extension = lowercaseExtension(file);
    if (contentType == "public.movie" || contentType == "public.video")
        return kMovieExtensions.contains(extension);
    if (contentType == "public.image")
        return kImageExtensions.contains(extension);
    if (contentType == "public.audio")
        return kAudioExtensions.contains(extension);
    // A type not handled above matches nothing, so a picker given only such types shows a sheet
    // with just Cancel.
    return false;
}

std::vector<std::filesystem::path> DocumentPicker::offeredFiles() const
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop is then
    // skipped and the list stays empty.
    for (auto it = std::filesystem::directory_iterator(sourceFolder(), error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        // is_regular_file() follows links and is true for a link to a regular file, so links need
        // their own test. Names starting with a dot are left out as hidden.
        if (path.filename().string().starts_with(".") || !it->is_regular_file(error) || it->is_symlink(error))
            continue;
        bool wanted = std::any_of(m_contentTypes.begin(), m_contentTypes.end(), [&](const std::string& type) { return matchesContentType(path, type); });
        if (wanted)
            files.push_back(path);
    }
    // Directory iteration has no defined order; sorting gives the buttons a stable one.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs call with the delegate and the picker, or does nothing if the delegate is gone. The callers
// in this class reach it from main queue blocks or from the sheet's button handler.
template <typename Call>
void DocumentPicker::tell(Call call)
{
    // Held for the call: the delegate may let go of the picker.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        call(*delegate, *self);
}

void DocumentPicker::present(std::shared_ptr<ViewController> from)
{
    auto files = offeredFiles();
    PromptRequest request;
    request.kind = PromptRequest::Kind::Sheet;
    request.service = kServiceName;
    request.title = SystemText::localized("Browse");
    request.message = sourceFolder().string();
    for (const auto& file : files)
        request.buttons.push_back({ file.filename().string(), PromptButton::Style::Default });
    request.buttons.push_back({ SystemText::localized("Cancel"), PromptButton::Style::Cancel });
    std::weak_ptr<DocumentPicker> weakThis = weak_from_this();
    // The handler keeps its own copy of the list, so a button index still means the file the user
    // saw even if the folder changes meanwhile. With three files, 0 to 2 are files and 3 is
    // Cancel.
    auto shown = PromptPresenter::presentWith(m_presenter, request, std::move(from), [weakThis, files](size_t button) {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        if (button < files.size())
            strongThis->picked(files[button]);
        else
            strongThis->tell([](DocumentPickerDelegate& delegate, DocumentPicker& picker) { delegate.documentPickerWasCancelled(picker); });
    });
    if (shown.isError()) {
        Error error = shown.releaseError();
        // Posted so that the delegate hears of the failure after present() has returned.
        DispatchQueue::main()->async([weakThis, error] {
            if (auto strongThis = weakThis.lock())
                strongThis->tell([&](DocumentPickerDelegate& delegate, DocumentPicker& picker) { delegate.documentPickerDidFail(picker, error); });
        });
    }
}

// Copies the chosen file into a new temporary folder and reports the copy's path, not the
// source's.
void DocumentPicker::picked(const std::filesystem::path& source)
{
    // A folder of its own per import keeps the file's own name without ever meeting an
    // earlier import of the same name.
    auto folder = Sandbox::current()->temporaryDirectory() / "DocumentPickerInbox" / UUID::create().uuidString();
    auto target = folder / source.filename();
    std::weak_ptr<DocumentPicker> weakThis = weak_from_this();
    // The copy runs off the main thread so a large file does not block the interface. The block
    // uses only the captured paths and passes the weak pointer on without locking it here.
    DispatchQueue::global()->async([weakThis, source, folder, target] {
        std::error_code folderError;
        std::filesystem::create_directories(folder, folderError);
        // copyExclusively() does not create folders, so it runs only if the folder could be made;
        // otherwise the folder's error becomes the result.
        ErrorOr<void> copied = folderError ? ErrorOr<void>(Error::fromErrno(folderError.value(), folder.string())) : copyExclusively(source, target);
        // remove() deletes a folder only when it is empty, which holds here because a failed copy
        // has unlinked its partial file. Its own error is ignored, so the delegate gets the
        // original one.
        if (copied.isError())
            std::filesystem::remove(folder, folderError);
        // Back to the main queue before the picker is locked and its delegate called.
        DispatchQueue::main()->async([weakThis, target, copied] {
            auto strongThis = weakThis.lock();
            if (!strongThis)
                return;
            if (copied.isError())
                strongThis->tell([&](DocumentPickerDelegate& delegate, DocumentPicker& picker) { delegate.documentPickerDidFail(picker, copied.error()); });
            else
                strongThis->tell([&](DocumentPickerDelegate& delegate, DocumentPicker& picker) { delegate.documentPickerDidPickDocumentsAtURLs(picker, { target }); });
        });
    });
}

} // namespace tov
