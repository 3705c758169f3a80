/*
 * Exercises the selection helpers against real files in Documents. The caller holds both the
 * listed items and the selected list; a bulk call takes the two, edits the selected one and
 * answers the indexes of the rows it changed. Two items count as the same when their paths match,
 * so the tests mix separate objects made for one path.
 */
#include "library/screens/ZKFileLibraryEoesSelection.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/items/ZKFileEoesModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<ZKFileEoesModel> item(const std::string& name)
{
    const std::string path = ZKFileManagerPaths::pathInDocuments(name);
    // The stream is a temporary, closed at the end of this statement, so the byte is on disk
    // before the model is built.
    std::ofstream(path) << "x";
    return ZKFileEoesModel::initWithFilePath(path);
}

}

TEST(ZKFileLibrarySelection, SelectAllAndDeselectAllAnswerTheRowsTheyChangedAndMatchItemsByPath)
{
    ZKFileLibraryEoesSelection::Items listed { item("a.mp4"), item("b.txt"), item("c.jpg") };
    // Another item object for the same path counts as selected.
    ZKFileLibraryEoesSelection::Items selected { ZKFileEoesModel::initWithFilePath(listed[1]->filePath) };
    // Row 1 was selected beforehand, so only rows 0 and 2 change.
    EXPECT_EQ(ZKFileLibraryEoesSelection::selectAll(listed, selected), (std::vector<size_t> { 0, 2 }));
    EXPECT_EQ(selected.size(), 3u);
    EXPECT_TRUE(ZKFileLibraryEoesSelection::selectAll(listed, selected).empty());

    auto gone = item("gone.mov");
    selected.push_back(gone);
    listed.erase(listed.begin());
    // The list is now b.txt and c.jpg, hence rows 0 and 1; a.mp4 and gone.mov are outside it and
    // keep their order.
    EXPECT_EQ(ZKFileLibraryEoesSelection::deselectAll(listed, selected), (std::vector<size_t> { 0, 1 }));
    ASSERT_EQ(selected.size(), 2u) << "selected items no longer listed stay";
    EXPECT_EQ(selected[0]->fileName, "a.mp4");
    EXPECT_EQ(selected[1], gone);
}

TEST(ZKFileLibrarySelection, ATapFlipsMembership)
{
    auto a = item("a.mp4");
    ZKFileLibraryEoesSelection::Items selected;
    EXPECT_TRUE(ZKFileLibraryEoesSelection::toggle(selected, a));
    EXPECT_TRUE(ZKFileLibraryEoesSelection::contains(selected, *a));
    EXPECT_FALSE(ZKFileLibraryEoesSelection::toggle(selected, ZKFileEoesModel::initWithFilePath(a->filePath)));
    EXPECT_TRUE(selected.empty());
}

TEST(ZKFileLibrarySelection, SaveNeedsAPictureOrAVideoThePhotoLibraryTakes)
{
    struct Case {
        std::vector<const char*> names;
        bool canSave;
    };
    // One savable item is enough: clip.mkv alone is refused, but passes next to photo.jpg.
    const Case cases[] = {
        { {}, false },
        { { "notes.txt" }, false },
        { { "clip.mkv" }, false },
        { { "clip.mkv", "photo.jpg" }, true },
        { { "clip.mov" }, true },
        { { "song.mp3", "archive.zip" }, false },
    };
    for (const auto& c : cases) {
        ZKFileLibraryEoesSelection::Items selected;
        std::string trace;
        for (const char* name : c.names) {
            selected.push_back(item(name));
            trace += std::string(name) + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(ZKFileLibraryEoesSelection::canSave(selected), c.canSave);
    }
}
