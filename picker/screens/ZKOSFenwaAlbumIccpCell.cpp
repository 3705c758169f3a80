/*
 * Fills one table row from an album model and guards against posters that arrive late. setModel
 * takes a new serial, blanks the old poster, sets the texts and asks the library service for the
 * new picture; the reply is shown only if the serial is unchanged. The subviews are built by their
 * getters on demand and held weakly, so being in the content view is what keeps them alive.
 * Setting a model and laying out each end by passing the views to an optional block.
 */
#include "picker/screens/ZKOSFenwaAlbumIccpCell.h"

#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/ui/SystemColor.h"

#include <cmath>

namespace {

constexpr double kPosterSide = 70;
constexpr double kBadgeSide = 24;
// Centres the badge in a row of poster height: (70 - 24) / 2 = 23.
constexpr double kBadgeTop = 23;
// 10 points right of the 70-point poster.
constexpr double kTitleLeft = 80;
// The title leaves room for the badge and the disclosure indicator.
constexpr double kTitleRightSpace = 130;

}

std::shared_ptr<ZKOSFenwaAlbumIccpCell> ZKOSFenwaAlbumIccpCell::create(tov::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    // Built through make() so that the subviews its base adds in its constructor
    // know their superview.
    return make<ZKOSFenwaAlbumIccpCell>({ 0, 0, 320, kPosterSide }, style, reuseIdentifier);
}

ZKOSFenwaAlbumIccpCell::ZKOSFenwaAlbumIccpCell(tov::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(tov::Color::white());
    setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
}

std::shared_ptr<tov::ImageView> ZKOSFenwaAlbumIccpCell::posterImageView()
{
    if (auto view = m_posterImageView.lock())
        return view;
    auto view = tov::ImageView::create();
    view->setContentMode(tov::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    // Must be added to a superview: the cell keeps only a weak pointer, so the view would
    // otherwise vanish when the caller lets go of it.
    contentView()->addSubview(view);
    m_posterImageView = view;
    return view;
}

std::shared_ptr<tov::Label> ZKOSFenwaAlbumIccpCell::titleLabel()
{
    if (auto label = m_titleLabel.lock())
        return label;
    auto label = tov::Label::create();
    label->setFont(tov::Font::boldSystemFont(17));
    label->setTextColor(tov::SystemColor::label());
    label->setTextAlignment(tov::TextAlignment::Left);
    contentView()->addSubview(label);
    m_titleLabel = label;
    return label;
}

std::shared_ptr<tov::Button> ZKOSFenwaAlbumIccpCell::selectedCountButton()
{
    if (auto button = m_selectedCountButton.lock())
        return button;
    auto button = tov::Button::create();
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setFont(tov::Font::systemFont(15));
    // Half of kBadgeSide, which makes the 24-point badge a circle.
    button->layer()->setCornerRadius(12);
    button->setClipsToBounds(true);
    button->setBackgroundColor(tov::Color::red());
    button->setTitleColor(tov::Color::white(), tov::ControlStateNormal);
    button->userInteractionEnabled = false;
    contentView()->addSubview(button);
    m_selectedCountButton = button;
    return button;
}

void ZKOSFenwaAlbumIccpCell::setModel(std::shared_ptr<ZKOSFenwaAlbumIccpModel> model)
{
    m_model = std::move(model);
    // Raised before the null check, so clearing the cell also invalidates a poster still on its
    // way.
    const uint64_t serial = ++m_modelSerial;
    auto poster = posterImageView();
    poster->setImage(nullptr);
    // Without a model the row is emptied and the block further down is not run.
    if (!m_model) {
        titleLabel()->setText("");
        selectedCountButton()->setHidden(true);
        return;
    }
    tov::AttributedString title(m_model->name);
    // The ranges cover the name alone, as the count brings its own style: "Trips" with 12 items
    // reads "Trips  (12)".
    title.addFont(tov::Font::systemFont(16), 0, m_model->name.size());
    title.addColor(tov::SystemColor::label(), 0, m_model->name.size());
    title.append("  (" + std::to_string(m_model->count) + ")", tov::Color::lightGray(), tov::Font::systemFont(16));
    titleLabel()->setAttributedText(title);

    // Held weakly so that a pending poster request does not keep the cell alive.
    std::weak_ptr<ZKOSFenwaAlbumIccpCell> weak = std::static_pointer_cast<ZKOSFenwaAlbumIccpCell>(shared_from_this());
    ZKOSFenwaImageIccpManager::manager()->getPostImageWithAlbumModelCompletion(*m_model, [weak, serial](auto image) {
        auto self = weak.lock();
        // A cell given another album in the meantime keeps that album's poster.
        if (!self || self->m_modelSerial != serial)
            return;
        self->posterImageView()->setImage(std::move(image));
        self->setNeedsLayout();
    });

    auto badge = selectedCountButton();
    badge->setTitle(std::to_string(m_model->selectedCount), tov::ControlStateNormal);
    badge->setHidden(m_model->selectedCount == 0);
    if (albumCellDidSetModelBlock)
        albumCellDidSetModelBlock(hookViews());
}

void ZKOSFenwaAlbumIccpCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Drops a pending poster as soon as the cell is recycled, without waiting for the next
    // setModel.
    ++m_modelSerial;
}

void ZKOSFenwaAlbumIccpCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect content = contentView()->bounds();
    selectedCountButton()->setFrame({ content.width() - kBadgeSide, kBadgeTop, kBadgeSide, kBadgeSide });
    posterImageView()->setFrame({ 0, 0, kPosterSide, kPosterSide });
    auto title = titleLabel();
    const double titleHeight = std::ceil(title->font().lineHeight());
    // In a row 320 wide and 70 high, a 21-point line gets x 80, y 24.5 and width 190, so it ends
    // at 270.
    title->setFrame({ kTitleLeft, (bounds().height() - titleHeight) / 2, bounds().width() - kTitleRightSpace, titleHeight });
    if (albumCellDidLayoutSubviewsBlock)
        albumCellDidLayoutSubviewsBlock(hookViews());
}

ZKOSFenwaImagePickerIccpController::AlbumCellViews ZKOSFenwaAlbumIccpCell::hookViews()
{
    return { std::static_pointer_cast<tov::TableViewCell>(shared_from_this()), posterImageView(), titleLabel() };
}
