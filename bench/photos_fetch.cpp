// Listing the camera roll of a 10,000-item library, as the picker's first render does:
// every asset, newest first by creation date (the picker's default), by modification
// date, and in import order. The library's index is generated directly (no media
// files), in a temporary folder removed at the end.

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/internal/PhotoIndex.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace tov;

namespace {

// Times PhotoLibrary::fetchAssets on one generated library shared by the three benchmarks. The
// first benchmark to run builds it through generated(), and fetchCameraRoll then repeats the same
// query with the sort order it was given. Setup failures abort the process, while a fetch with the
// wrong count marks its benchmark as failed.
constexpr int kAssets = 10000;

class GeneratedLibrary {
public:
    GeneratedLibrary()
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tov-photos-fetch-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        const std::string root = m_folder + "/photos";
        std::filesystem::create_directories(root);
        {
            // The inner scope destroys this index handle before PhotoLibrary opens the same root.
            auto index = PhotoIndex::open(root + "/Photos.sqlite");
            // A single begin and commit enclose all the inserts, sparing a separate SQLite
            // transaction for each row.
            if (index.isError() || index.value()->begin().isError())
                std::abort();
            for (int i = 0; i < kAssets; ++i) {
                AssetRecord record;
                record.localIdentifier = "00000000-0000-4000-8000-" + std::to_string(100000000000 + i) + "/L0/001";
                record.mediaType = i % 50 == 0 ? AssetMediaType::Video : AssetMediaType::Image;
                record.pixelWidth = 4032;
                record.pixelHeight = 3024;
                // Neither multiplier shares a factor with 100000, so dates are distinct but out of
                // import order: asset 13 gets offset 102947 % 100000 = 2947, before asset 1 at
                // 7919. The largest product, 9999 * 104729, still fits a 32-bit int.
                record.creationDate = 1'600'000'000.0 + (i * 7919) % 100000;
                record.modificationDate = 1'600'000'000.0 + (i * 104729) % 100000;
                record.addedDate = 1'600'000'000.0 + i;
                record.originalFilename = "IMG_" + std::to_string(i) + ".JPG";
                record.storedFilename = std::to_string(i) + ".jpg";
                record.fileSize = 2'000'000;
                record.uniformTypeIdentifier = "public.jpeg";
                if (index.value()->insertAsset(record).isError())
                    std::abort();
            }
            if (index.value()->commit().isError())
                std::abort();
        }
        PhotoLibraryConfiguration configuration;
        configuration.rootPath = root;
        auto opened = PhotoLibrary::open(configuration);
        if (opened.isError())
            std::abort();
        library = opened.releaseValue();
    }
    ~GeneratedLibrary()
    {
        // Lets go of the library before its folder is deleted beneath it.
        library.reset();
        std::filesystem::remove_all(m_folder);
    }

    std::shared_ptr<PhotoLibrary> library;

private:
    std::string m_folder;
};

GeneratedLibrary& generated()
{
    static GeneratedLibrary library;
    return library;
}

void fetchCameraRoll(benchmark::State& state, std::vector<SortDescriptor> sort)
{
    // Taken before the timed loop, so building the library on first use is not measured.
    auto& library = *generated().library;
    AssetQuery query;
    query.scope = AssetQuery::Scope::SmartAlbum;
    query.smartAlbum = AssetCollectionSubtype::SmartAlbumUserLibrary;
    query.options.sortDescriptors = std::move(sort);
    for (auto _ : state) {
        auto result = library.fetchAssets(query);
        if (result.count() != kAssets)
            state.SkipWithError("the fetch lost assets");
        benchmark::DoNotOptimize(result);
    }
}

void BM_CameraRollNewestCreatedFirst(benchmark::State& state)
{
    fetchCameraRoll(state, { { AssetSortKey::CreationDate, false } });
}
BENCHMARK(BM_CameraRollNewestCreatedFirst)->Unit(benchmark::kMillisecond);

void BM_CameraRollOldestModifiedFirst(benchmark::State& state)
{
    fetchCameraRoll(state, { { AssetSortKey::ModificationDate, true } });
}
BENCHMARK(BM_CameraRollOldestModifiedFirst)->Unit(benchmark::kMillisecond);

void BM_CameraRollInImportOrder(benchmark::State& state)
{
    fetchCameraRoll(state, {});
}
BENCHMARK(BM_CameraRollInImportOrder)->Unit(benchmark::kMillisecond);

} // namespace
