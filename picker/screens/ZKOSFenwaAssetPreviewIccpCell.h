#pragma once

// The common page of the photo preview pager: one asset model on a black page, a
// single-tap callback, and the hooks its photo, video and GIF pages fill in (build
// the page, the pager scrolled, show a model). From creation until it is freed a
// page listens to the pager's kPhotoPreviewCollectionViewDidScrollNotification.
// Main thread only; the pager's collection view holds and reuses its pages, and every
// setModel starts the page over.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/CollectionViewCell.h"

#include <functional>
#include <memory>
#include <string>

class ZKOSFenwaAssetPreviewIccpCell : public tov::CollectionViewCell {
public:
    // Posted by the pager (no object) on every scroll movement.
    static constexpr const char* kPhotoPreviewCollectionViewDidScrollNotification = "photoPreviewCollectionViewDidScroll";

    static std::shared_ptr<ZKOSFenwaAssetPreviewIccpCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKOSFenwaAssetPreviewIccpCell"; }

    const std::shared_ptr<ZKOSFenwaAssetIccpModel>& model() const { return m_model; }
    virtual void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model);
    std::function<void()> singleTapGestureBlock;

    // Builds the page; runs once, right after creation.
    virtual void configSubviews() { }
    virtual void photoPreviewCollectionViewDidScroll() { }

protected:
    friend class tov::View;
    explicit ZKOSFenwaAssetPreviewIccpCell(const std::string& reuseIdentifier);

    // Makes a page of a subclass: black, built, listening to the pager.
    template <typename T>
    static std::shared_ptr<T> makePage(const std::string& reuseIdentifier)
    {
        auto page = make<T>(tov::Rect {}, reuseIdentifier);
        page->didCreate();
        return page;
    }

private:
    void didCreate();

    // Main thread only.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> m_model;
    tov::ObserverToken m_scrollObservation;
};
