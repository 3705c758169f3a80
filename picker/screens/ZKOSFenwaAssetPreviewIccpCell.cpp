/*
 * Builds the base page in two steps, construction and then didCreate(), because the virtual
 * configSubviews() and weak_from_this() need a finished object that a shared_ptr already holds.
 */
#include "picker/screens/ZKOSFenwaAssetPreviewIccpCell.h"

#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<ZKOSFenwaAssetPreviewIccpCell> ZKOSFenwaAssetPreviewIccpCell::create(const std::string& reuseIdentifier)
{
    return makePage<ZKOSFenwaAssetPreviewIccpCell>(reuseIdentifier);
}

ZKOSFenwaAssetPreviewIccpCell::ZKOSFenwaAssetPreviewIccpCell(const std::string& reuseIdentifier)
    : tov::CollectionViewCell(reuseIdentifier)
{
}

void ZKOSFenwaAssetPreviewIccpCell::didCreate()
{
    setBackgroundColor(tov::Color(0, 0, 0));
    configSubviews();
    // The token lives as long as the page, so a freed page is never called.
    std::weak_ptr<tov::View> weak = weak_from_this();
    m_scrollObservation = tov::NotificationCenter::defaultCenter()->addObserverForName(kPhotoPreviewCollectionViewDidScrollNotification,
        nullptr, [weak](const tov::Notification&) {
            // lock() gives null once the page is gone and the cast passes that null on, so the
            // virtual hook runs just on a live page.
            if (auto page = std::static_pointer_cast<ZKOSFenwaAssetPreviewIccpCell>(weak.lock()))
                page->photoPreviewCollectionViewDidScroll();
        });
}

void ZKOSFenwaAssetPreviewIccpCell::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    m_model = std::move(model);
}
