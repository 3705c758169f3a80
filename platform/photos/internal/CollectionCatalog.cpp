/*
 * Builds a fetch's collections in two passes: smart albums from a fixed table, then user albums
 * from the index. Subtype and title filters apply to both passes, and requested identifiers are
 * told apart by comparing them with the generated smart album identifiers. Smart album counts each
 * take an index query, while user album counts come with the album records. Index errors do not
 * reach the caller: a failed count becomes 0, and a failed album query is logged and leaves the
 * user albums out.
 */
#include "platform/photos/internal/CollectionCatalog.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SystemText.h"
#include "platform/photos/internal/PhotoIndex.h"

#include <cstdio>
#include <set>

namespace tov::photos {

namespace {

struct SmartAlbum {
    AssetCollectionSubtype subtype;
    // English; shown in the system's language (smartAlbumTitle).
    const char* title;
};
// The smart albums in the order the library lists them.
constexpr SmartAlbum kSmartAlbums[] = {
    { AssetCollectionSubtype::SmartAlbumUserLibrary, "Recents" },
    { AssetCollectionSubtype::SmartAlbumVideos, "Videos" },
    { AssetCollectionSubtype::SmartAlbumFavorites, "Favorites" },
    { AssetCollectionSubtype::SmartAlbumRecentlyAdded, "Recently Added" },
    { AssetCollectionSubtype::SmartAlbumAllHidden, "Hidden" },
    { AssetCollectionSubtype::SmartAlbumRecentlyDeleted, "Recently Deleted" },
};

// A smart album's name in the system's language.
std::string smartAlbumTitle(AssetCollectionSubtype subtype)
{
    switch (subtype) {
    case AssetCollectionSubtype::SmartAlbumUserLibrary:
        return SystemText::localized("Recents");
    case AssetCollectionSubtype::SmartAlbumVideos:
        return SystemText::localized("Videos");
    case AssetCollectionSubtype::SmartAlbumFavorites:
        return SystemText::localized("Favorites");
    case AssetCollectionSubtype::SmartAlbumRecentlyAdded:
        return SystemText::localized("Recently Added");
    case AssetCollectionSubtype::SmartAlbumAllHidden:
        return SystemText::localized("Hidden");
    case AssetCollectionSubtype::SmartAlbumRecentlyDeleted:
        return SystemText::localized("Recently Deleted");
    default:
        break;
    }
    // Reached only for a subtype with no case above. A table entry added without a case is listed
    // under its untranslated English title; a subtype missing from the table too gets an empty
    // one.
    for (const auto& album : kSmartAlbums) {
        if (album.subtype == subtype)
            return album.title;
    }
    return {};
}

// Regenerates each table entry's identifier and compares the whole text, so the format lives only
// in smartAlbumIdentifier. Anything that matches none is treated as a user album's identifier.
std::optional<AssetCollectionSubtype> smartAlbumForIdentifier(const std::string& identifier)
{
    for (const auto& album : kSmartAlbums) {
        if (CollectionCatalog::smartAlbumIdentifier(album.subtype) == identifier)
            return album.subtype;
    }
    return std::nullopt;
}

} // namespace

std::string CollectionCatalog::smartAlbumIdentifier(AssetCollectionSubtype subtype)
{
    char text[64];
    // The subtype's number is padded with zeros to 12 digits: a value of 209 ends the identifier
    // with 000000000209/L0/040. Changing the format or the enum's numbers would break identifiers
    // that callers have kept.
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012lld/L0/040", static_cast<long long>(subtype));
    return text;
}

FetchResult<AssetCollection> CollectionCatalog::fetch(PhotoIndex& index, const Request& request, const Access& access)
{
    const bool readable = access.readable;
    const bool limited = access.limited;
    const auto& type = request.type;
    const auto subtype = request.subtype;
    const auto& options = request.options;
    const auto& identifiers = request.identifiers;
    const auto& containingAsset = request.containingAsset;
    std::vector<std::shared_ptr<const AssetCollection>> collections;
    auto wanted = [&](AssetCollectionSubtype candidate) {
        return subtype == AssetCollectionSubtype::Any || subtype == candidate;
    };
    auto titleMatches = [&](const std::string& title) {
        return !options.localizedTitle || *options.localizedTitle == title;
    };
    std::set<std::string> identifierSet(identifiers.begin(), identifiers.end());

    // Smart albums are left out when a containing asset is given, since that request is answered
    // with user albums alone.
    if ((!type || type == AssetCollectionType::SmartAlbum) && !containingAsset) {
        for (const auto& album : kSmartAlbums) {
            std::string identifier = smartAlbumIdentifier(album.subtype);
            // Titles are matched as shown, in the user's language, as the phone's library does.
            const std::string title = smartAlbumTitle(album.subtype);
            if (!wanted(album.subtype) || !titleMatches(title) || (!identifiers.empty() && !identifierSet.count(identifier)))
                continue;
            AssetQuery query;
            query.scope = AssetQuery::Scope::SmartAlbum;
            query.smartAlbum = album.subtype;
            size_t count = 0;
            // Without read access the index is not queried; the album is still listed, with a
            // count of 0.
            if (readable) {
                query.onlyAllowed = limited;
                query.recentlyAddedSince = access.recentlyAddedSince;
                count = index.countAssets(query).valueOr(0);
            }
            collections.push_back(AssetCollection::create(identifier, AssetCollectionType::SmartAlbum, album.subtype, title, count));
        }
    }
    if ((!type || type == AssetCollectionType::Album) && wanted(AssetCollectionSubtype::AlbumRegular)) {
        std::vector<std::string> albumIdentifiers;
        for (const auto& identifier : identifiers) {
            if (!smartAlbumForIdentifier(identifier))
                albumIdentifiers.push_back(identifier);
        }
        // When only smart album identifiers were requested, albumIdentifiers is empty here, which
        // is also what an unfiltered fetch passes to the index. Skipping the query keeps such a
        // request from being taken for one.
        if (identifiers.empty() || !albumIdentifiers.empty()) {
            auto albums = containingAsset ? index.albumsContaining(*containingAsset, limited)
                                          : index.albums(albumIdentifiers, options.localizedTitle, limited);
            if (albums.isError()) {
                logLine("PhotoLibrary: album fetch failed: " + albums.error().toString());
            } else {
                for (const auto& album : albums.value()) {
                    // albumsContaining is not given the title, so the title filter has to be
                    // applied here for that path.
                    if (!titleMatches(album.title))
                        continue;
                    collections.push_back(AssetCollection::create(album.localIdentifier, AssetCollectionType::Album,
                        AssetCollectionSubtype::AlbumRegular, album.title, readable ? album.assetCount : 0));
                }
            }
        }
    }
    return FetchResult<AssetCollection>(std::move(collections));
}

} // namespace tov::photos
