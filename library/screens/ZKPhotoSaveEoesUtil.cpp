/*
 * Both public saves meet in one helper that differs only by the video flag. It fetches the shared
 * photo library on each call: without one it answers at once with an error, otherwise the album
 * code gets the path, an empty album argument and the wrapped completion.
 */
#include "library/screens/ZKPhotoSaveEoesUtil.h"

#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosTypes.h"

namespace {

void save(const std::string& path, bool video, ZKPhotoSaveEoesUtil::Complete complete)
{
    // Lets callers pass an empty completion, which would throw std::bad_function_call if it were
    // invoked directly.
    auto completion = [complete = std::move(complete)](bool success, std::optional<tov::Error> error) {
        if (complete)
            complete(success, std::move(error));
    };
    auto library = tov::PhotoLibrary::sharedPhotoLibrary();
    if (!library) {
        completion(false, tov::Error::make(tov::kPhotosErrorDomain, 0, "The photo library cannot be opened."));
        return;
    }
    if (video)
        ZKOSCustomPhotoCataAlbum::saveVideoWithUrlToAlbumCompletion(library, path, {}, completion);
    else
        ZKOSCustomPhotoCataAlbum::saveImageWithImageUrlToAlbumCompletion(library, path, {}, completion);
}

}

void ZKPhotoSaveEoesUtil::saveImageFilePathComplete(const std::string& path, Complete complete)
{
    save(path, false, std::move(complete));
}

void ZKPhotoSaveEoesUtil::saveVideoFilePathComplete(const std::string& path, Complete complete)
{
    save(path, true, std::move(complete));
}
