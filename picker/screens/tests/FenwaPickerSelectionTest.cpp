/*
 * Checks the picked models and the list of identifiers kept beside them. Models stay in the order
 * they were picked, and the identifiers must match them index by index after adding, removing and
 * handing in assets. The fixture puts three images in a test library and makes models for them on
 * request, so the tests can tell the selection's own object from another model of the same asset.
 */
#include "picker/screens/FenwaPickerSelection.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/graphics/tests/GraphicsFixtures.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

namespace {

class PickerSelection : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        ZKOSFenwaImageIccpManager::deallocManager();
        for (const char* name : { "a.png", "b.png", "c.png" }) {
            const auto png = tov::test::makeSolidImage(8, 8, tov::Color::red())->pngData().releaseValue();
            // Each asset is fetched by its own identifier right after it is created, so the
            // indexes follow the names: 0 is a.png, 2 is c.png.
            assets.push_back(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ createAsset(writeFixture(name, png)) }).firstObject());
        }
    }
    void TearDown() override
    {
        // The manager goes first, while the library that the base class tears down is still there.
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }
    // Each call gives a separate model object, so a test that compares or removes by pointer must
    // hold on to the one it added.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> modelOf(size_t i) const { return ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(assets[i]); }
    std::vector<std::string> idsOf(std::initializer_list<size_t> indexes) const
    {
        std::vector<std::string> ids;
        for (size_t i : indexes)
            ids.push_back(assets[i]->localIdentifier);
        return ids;
    }

    std::vector<std::shared_ptr<const tov::PhotoAsset>> assets;
};

TEST_F(PickerSelection, IdentifiersStayBesideTheirModelsInSelectionOrder)
{
    FenwaPickerSelection selection;
    const auto a = modelOf(0), b = modelOf(1), c = modelOf(2);
    selection.add(c);
    selection.add(a);
    selection.add(b);
    selection.add(std::make_shared<ZKOSFenwaAssetIccpModel>());
    EXPECT_EQ(selection.models(), (FenwaPickerSelection::AssetModels { c, a, b })) << "a model without an asset is not picked";
    EXPECT_EQ(selection.assetIds(), idsOf({ 2, 0, 1 }));

    selection.remove(a);
    EXPECT_EQ(selection.models(), (FenwaPickerSelection::AssetModels { c, b }));
    EXPECT_EQ(selection.assetIds(), idsOf({ 2, 1 }));

    // Another model of a picked asset is not in the selection: nothing goes, so the
    // identifiers never fall out of step with the models.
    selection.remove(modelOf(2));
    // modelOfAsset() returns null for an unpicked asset, so passing a failed lookup on to remove()
    // must change nothing.
    selection.remove(nullptr);
    EXPECT_EQ(selection.models(), (FenwaPickerSelection::AssetModels { c, b }));
    EXPECT_EQ(selection.assetIds(), idsOf({ 2, 1 }));
}

TEST_F(PickerSelection, AnAssetFindsTheSelectionsOwnModelNotTheGridsCopy)
{
    FenwaPickerSelection selection;
    const auto a = modelOf(0), b = modelOf(1);
    selection.add(a);
    selection.add(b);
    // The grid holds another model object of the same asset; deselecting through it
    // must take out the selection's own.
    const auto gridCopy = modelOf(1);
    // The lookup compares identifiers but returns the object that was added. Passing gridCopy
    // itself to remove() would take nothing out, since remove() goes by object.
    const auto found = selection.modelOfAsset(gridCopy->asset->localIdentifier);
    EXPECT_EQ(found, b);
    selection.remove(found);
    EXPECT_EQ(selection.models(), (FenwaPickerSelection::AssetModels { a }));
    EXPECT_EQ(selection.modelOfAsset(assets[1]->localIdentifier), nullptr);
    EXPECT_EQ(selection.modelOfAsset(assets[2]->localIdentifier), nullptr);
    EXPECT_EQ(selection.modelOfAsset(""), nullptr);
}

TEST_F(PickerSelection, HandedInAssetsBecomeSelectedModelsInTheirOrder)
{
    FenwaPickerSelection selection;
    selection.add(modelOf(0));
    // The null gets no model but keeps its place in assets(). The two lists therefore differ in
    // their indexes: the last asset is at 2 in assets() and at 1 in models().
    selection.setAssets({ assets[2], nullptr, assets[1] });
    EXPECT_EQ(selection.assets().size(), 3u) << "the caller's list is kept as given";
    ASSERT_EQ(selection.models().size(), 2u) << "the earlier pick is replaced";
    EXPECT_EQ(selection.assetIds(), idsOf({ 2, 1 }));
    for (const auto& model : selection.models()) {
        // Here the selection makes the models itself, so it must also mark them as selected and
        // give them a type.
        EXPECT_TRUE(model->isSelected);
        EXPECT_EQ(model->type, FenwaAssetModelMediaType::Photo);
    }
}

}
