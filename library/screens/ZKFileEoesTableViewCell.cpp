/*
 * Builds, lays out and fills one list row from its item. create makes the cell and then its views;
 * setFileModel moves the observation from the old item to the new one and refreshes the whole row.
 * Later changes of the item arrive as key paths, are brought to the main thread and go through
 * updatedDisplayedInformationForKeyPath, which redraws one part or falls back to
 * configForFileModel. Position and size of the parts come from one metrics table per layout, read
 * both when the views are made and when they are laid out.
 */
#include "library/screens/ZKFileEoesTableViewCell.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKObjectDispatch.h"
#include "frame/base/ZKStringFormat.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKOSFileEoesIcons.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RelativeDateFormatter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SystemColor.h"

#include <cmath>

namespace {

// A key added here is observed without further work: one that has no branch in
// updatedDisplayedInformationForKeyPath, like the played time and the last position, refreshes the
// whole row.
const char* const kObservedKeys[] = {
    ZKFileEoesModel::kComputedThumbnailKey,
    ZKFileEoesModel::kMediaPlayedTimeKey,
    ZKFileEoesModel::kMediaDurationKey,
    ZKFileEoesModel::kLastPositionKey,
    ZKFileEoesModel::kVideoSizeKey,
};

// Where the row's parts go: the phone's 60-point row and the tablet's 90-point one.
struct RowMetrics {
    // Positions are in the content view's coordinates. The progress bar, the selection mark and
    // the spinner have no entries of their own, as layoutSubviews derives their frames from the
    // icon's.
    tov::Rect icon;
    double textX;
    double nameY, nameHeight, nameFont;
    double detailY, detailHeight, detailFont;
    // Widths of the columns in the detail line, from left to right. The first two are fixed;
    // mediaWidth is an upper limit that gives way in a narrow row.
    double sizeWidth, dateWidth, mediaWidth;
};

const RowMetrics& metrics(bool tablet)
{
    // The icon keeps the thumbnails' 106:80 shape.
    static const RowMetrics phone { { 12, 8, 58, 44 }, 80, 8, 20, 15, 32, 18, 11, 64, 84, 96 };
    static const RowMetrics pad { { 16, 10, 93, 70 }, 124, 14, 26, 18, 50, 22, 13, 90, 120, 130 };
    return tablet ? pad : phone;
}

// A folder's entry count, "%ld Item" in the user's language; a translation that
// refuses the count falls back to English.
std::string itemCountText(int64_t count)
{
    static constexpr const char* kItemCount = "%ld Item";
    // "%ld" takes a long, which int64_t is not on every platform, hence the cast before
    // formatting.
    const long value = static_cast<long>(count);
    auto text = tov::formatChecked(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(kItemCount, kItemCount), value);
    // The fallback is built without a format string, so it cannot fail: a count of 3 gives "3
    // Item".
    return text.isError() ? std::to_string(count) + " Item" : text.releaseValue();
}

std::shared_ptr<tov::Label> smallLabel(double fontSize)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(fontSize));
    label->setTextColor(tov::SystemColor::secondaryLabel());
    return label;
}

}

std::shared_ptr<ZKFileEoesTableViewCell> ZKFileEoesTableViewCell::create(const std::string& reuseIdentifier, bool tabletLayout)
{
    auto cell = tov::View::make<ZKFileEoesTableViewCell>(tov::Rect { 0, 0, 320, tabletLayout ? 90.0 : 60.0 }, reuseIdentifier, tabletLayout);
    // Runs after make has returned, so the views are missing during construction. Code that may
    // run that early has to allow for null views, as setSelected does.
    cell->awakeFromNib();
    return cell;
}

ZKFileEoesTableViewCell::ZKFileEoesTableViewCell(const std::string& reuseIdentifier, bool tabletLayout)
    : tov::TableViewCell(tov::TableViewCellStyle::Default, reuseIdentifier)
    , m_tabletLayout(tabletLayout)
{
}

// Called by create, once per cell; a second call would add a second set of views to the content
// view.
void ZKFileEoesTableViewCell::awakeFromNib()
{
    const auto& m = metrics(m_tabletLayout);
    m_iconImageView = tov::ImageView::create();
    m_iconImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_iconImageView->layer()->setCornerRadius(2);
    m_iconImageView->setClipsToBounds(true);
    m_iconImageView->accessibilityIdentifier = "FileIcon";

    m_filenameLabel = tov::Label::create();
    m_filenameLabel->setFont(tov::Font::systemFont(m.nameFont));
    m_filenameLabel->setTextColor(tov::SystemColor::label());
    // A long name loses its middle, so its start and its extension stay readable.
    m_filenameLabel->setLineBreakMode(tov::LineBreakMode::TruncateMiddle);

    m_filesizeLabel = smallLabel(m.detailFont);
    m_createTimeLabel = smallLabel(m.detailFont);

    // The box groups duration and pixel size so that one hidden flag covers both labels.
    m_mediaInfoView = tov::View::create();
    m_mediaInfoView->layer()->setCornerRadius(2);
    m_mediaInfoView->setClipsToBounds(true);
    m_mediaInfoView->setBackgroundColor(tov::SystemColor::secondarySystemBackground());
    m_mediaInfoView->accessibilityIdentifier = "MediaInfo";
    m_timeLengthLabel = smallLabel(m.detailFont);
    m_videoSizeLabel = smallLabel(m.detailFont);
    m_videoSizeLabel->setTextAlignment(tov::TextAlignment::Right);
    m_mediaInfoView->addSubview(m_timeLengthLabel);
    m_mediaInfoView->addSubview(m_videoSizeLabel);

    m_progressView = tov::ProgressView::create();
    m_selectStateImageView = tov::ImageView::create(tov::ImageResources::named("zkos_cell_eoes_select"));
    m_activityIndicatorView = tov::ActivityIndicatorView::create();

    // The element type is spelled out because the pointers have different types, from which no
    // common one could be deduced. The bar, the mark and the spinner lie within the icon's frame
    // and are therefore added after it, to be drawn on top.
    for (const auto& view : std::initializer_list<std::shared_ptr<tov::View>> { m_iconImageView, m_filenameLabel, m_filesizeLabel,
             m_createTimeLabel, m_mediaInfoView, m_progressView, m_selectStateImageView, m_activityIndicatorView })
        contentView()->addSubview(view);

    m_progressView->setHidden(true);
    m_selectStateImageView->setHidden(true);
    m_activityIndicatorView->setHidden(true);
    m_mediaInfoView->setHidden(true);
    // These labels sit in narrow fixed columns, so a long text shrinks, down to 30 percent of its
    // font size, before it is cut. The name label is left out because it truncates instead.
    for (const auto& label : { m_videoSizeLabel, m_timeLengthLabel, m_createTimeLabel, m_filesizeLabel }) {
        label->setMinimumScaleFactor(0.3);
        label->setNumberOfLines(1);
        label->setAdjustsFontSizeToFitWidth(true);
    }
}

void ZKFileEoesTableViewCell::layoutSubviews()
{
    tov::TableViewCell::layoutSubviews();
    const auto& m = metrics(m_tabletLayout);
    const double width = contentView()->bounds().size.width;
    // Leaves 8 points free at the right edge; the lower limit of 0 keeps a very narrow row from
    // producing a negative width.
    const double textWidth = std::max(0.0, width - m.textX - 8);
    m_iconImageView->setFrame(m.icon);
    m_filenameLabel->setFrame({ m.textX, m.nameY, textWidth, m.nameHeight });
    m_filesizeLabel->setFrame({ m.textX, m.detailY, m.sizeWidth, m.detailHeight });
    const double dateX = m.textX + m.sizeWidth + 4;
    m_createTimeLabel->setFrame({ dateX, m.detailY, m.dateWidth, m.detailHeight });
    // On the phone the date starts at 80 + 64 + 4 = 148 and the media box at 148 + 84 + 4 = 236. A
    // content width of 320 leaves 320 - 236 - 8 = 76 points for the box, less than its limit of
    // 96, which it reaches from a width of 340.
    const double mediaX = dateX + m.dateWidth + 4;
    const double mediaWidth = std::clamp(width - mediaX - 8, 0.0, m.mediaWidth);
    m_mediaInfoView->setFrame({ mediaX, m.detailY, mediaWidth, m.detailHeight });
    // Splits the box between duration and pixel size, with 3 points of margin on both sides. For a
    // box of 76, half is 35: the duration gets 28 points from x 3, the pixel size the remaining 42
    // from x 31, ending at 73. The longer "1920x1080" gets the larger share.
    const double half = std::max(0.0, mediaWidth / 2 - 3);
    m_timeLengthLabel->setFrame({ 3, 0, half * 0.8, m.detailHeight });
    m_videoSizeLabel->setFrame({ 3 + half * 0.8, 0, mediaWidth - 6 - half * 0.8, m.detailHeight });
    // The bar covers the icon's lowest 3 points: on the phone the icon ends at y 52, so the bar
    // runs from 49 to 52.
    m_progressView->setFrame({ m.icon.origin.x, m.icon.maxY() - 3, m.icon.size.width, 3 });
    m_selectStateImageView->setFrame({ m.icon.origin.x + 2, m.icon.origin.y + 2, 16, 16 });
    m_activityIndicatorView->setFrame({ m.icon.midX() - 10, m.icon.midY() - 10, 20, 20 });
}

// Clears what is displayed but keeps the item and its observation, which end in setFileModel. The
// texts must go because configForFileModel writes duration and pixel size just for items that have
// them; an audio row would otherwise show the pixel size of the video before it.
void ZKFileEoesTableViewCell::prepareForReuse()
{
    tov::TableViewCell::prepareForReuse();
    m_iconImageView->setImage(nullptr);
    for (const auto& label : { m_videoSizeLabel, m_timeLengthLabel, m_createTimeLabel, m_filesizeLabel })
        label->setText({});
    m_progressView->setHidden(true);
    m_selectStateImageView->setHidden(true);
}

void ZKFileEoesTableViewCell::setSelected(bool selected, bool animated)
{
    tov::TableViewCell::setSelected(selected, animated);
    // The mark is null until awakeFromNib has run; an earlier call reaches the base class alone.
    if (m_selectStateImageView)
        m_selectStateImageView->setHidden(!selected);
}

void ZKFileEoesTableViewCell::setFileModel(const std::shared_ptr<ZKFileEoesModel>& fileModel)
{
    // Handing over the same item again must not register the observers twice, yet still refreshes
    // the row. The order inside matters: removeObserver works on the old m_fileModel, addObserver
    // on the new one.
    if (fileModel != m_fileModel) {
        removeObserver();
        m_fileModel = fileModel;
        addObserver();
    }
    updatedDisplayedInformationForKeyPath(std::nullopt);
}

void ZKFileEoesTableViewCell::addObserver()
{
    if (!m_fileModel)
        return;
    // The item stores the blocks and the row holds the item, so a strong pointer here would form a
    // cycle that keeps both alive.
    std::weak_ptr<ZKFileEoesTableViewCell> weak = std::static_pointer_cast<ZKFileEoesTableViewCell>(shared_from_this());
    for (const char* key : kObservedKeys) {
        m_fileModel->addObserver(shared_from_this(), key, [weak](const std::string& keyPath) {
            // The queues store on the main thread; any other thread waits for the row.
            ZKObjectDispatch::dispatch_main_sync_safe([weak, keyPath] {
                // The row may be gone by the time a change is delivered; the change is then
                // dropped.
                if (auto self = weak.lock())
                    self->updatedDisplayedInformationForKeyPath(keyPath);
            });
        });
    }
    // Comes after the registration, so that a property filled as a result of this call is already
    // observed.
    m_fileModel->willDisplay();
}

void ZKFileEoesTableViewCell::removeObserver()
{
    if (!m_fileModel)
        return;
    // The reverse of addObserver: observation ends before didHide, so a change made while the item
    // is being hidden no longer reaches this row.
    m_fileModel->removeObserver(this);
    m_fileModel->didHide();
}

bool ZKFileEoesTableViewCell::needShowMeidaInfoView() const
{
    if (!m_fileModel)
        return false;
    auto size = m_fileModel->videoSize();
    // Either a pixel size or a duration is enough, so an audio file with a duration qualifies. The
    // sides are cut to whole pixels first: 0.6 x 480 counts as no size.
    return (static_cast<int64_t>(size.width) > 0 && static_cast<int64_t>(size.height) > 0) || m_fileModel->mediaDuration() > 0;
}

std::string ZKFileEoesTableViewCell::dateDisplayStringForDate(std::chrono::system_clock::time_point date)
{
    return tov::RelativeDateFormatter::localizedString(date, std::chrono::system_clock::now());
}

// Like showDuration and showVideoSize, reads m_fileModel without a check; the callers return early
// when there is no item.
void ZKFileEoesTableViewCell::showIcon()
{
    if (m_fileModel->computedThumbnail())
        m_iconImageView->setImage(m_fileModel->computedThumbnail());
    else
        m_iconImageView->setImage(ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath(m_fileModel->filePath));
}

void ZKFileEoesTableViewCell::showDuration()
{
    // The item keeps its duration in milliseconds, the formatter takes seconds: 90500 becomes
    // 90.5.
    m_timeLengthLabel->setText(ZKStringFormat::lengthDisplayForSeconds(static_cast<double>(m_fileModel->mediaDuration()) / 1000.0));
}

void ZKFileEoesTableViewCell::showVideoSize()
{
    auto size = m_fileModel->videoSize();
    auto width = static_cast<int64_t>(size.width);
    auto height = static_cast<int64_t>(size.height);
    // Unless both sides are known the text is emptied, which also removes an older size.
    m_videoSizeLabel->setText(width > 0 && height > 0 ? std::to_string(width) + "x" + std::to_string(height) : std::string());
}

// The full refresh, for a newly set item and for changes without a branch of their own. Without an
// item it leaves the row as it is.
void ZKFileEoesTableViewCell::configForFileModel()
{
    if (!m_fileModel)
        return;
    const int64_t type = m_fileModel->fileType();
    m_filenameLabel->setText(m_fileModel->fileName);
    if (type == ZKFileEoesTypeFolder)
        m_filesizeLabel->setText(itemCountText(m_fileModel->subItemsCount()));
    else
        m_filesizeLabel->setText(ZKStringFormat::stringWithFileSizeInThousands(m_fileModel->fileSize()));
    m_createTimeLabel->setText(dateDisplayStringForDate(m_fileModel->modifyDate()));
    const bool media = type == ZKFileEoesTypeAudio || type == ZKFileEoesTypeVideo;
    // Type and data must both agree: a document has no media box, nor has a video whose duration
    // and pixel size are still unknown. The box appears later, when one of them arrives.
    m_mediaInfoView->setHidden(!(media && needShowMeidaInfoView()));
    showIcon();
    // Hidden first and shown again below if wanted, so a position that has left the range takes
    // the bar away.
    m_progressView->setHidden(true);
    if (media) {
        if (m_fileModel->mediaDuration() > 0)
            showDuration();
        const double position = m_fileModel->lastPosition();
        // A file barely started or nearly finished shows no bar. Both limits are excluded: 0.5
        // gives a half-filled bar, 0.05 and 0.95 give none.
        if (position > 0.05 && position < 0.95) {
            m_progressView->setProgress(static_cast<float>(position), false);
            m_progressView->setHidden(false);
        }
    }
    if (type == ZKFileEoesTypeVideo)
        showVideoSize();
}

void ZKFileEoesTableViewCell::updatedDisplayedInformationForKeyPath(const std::optional<std::string>& keyPath)
{
    if (!m_fileModel)
        return;
    // An empty keyPath equals none of the keys and so ends in the last branch, the full refresh.
    if (keyPath == ZKFileEoesModel::kComputedThumbnailKey) {
        showIcon();
    } else if (keyPath == ZKFileEoesModel::kMediaDurationKey) {
        // This branch and the next can reveal the media box but do not hide it again; hiding is
        // left to configForFileModel.
        if (m_fileModel->mediaDuration() > 0) {
            showDuration();
            if (needShowMeidaInfoView())
                m_mediaInfoView->setHidden(false);
        }
    } else if (keyPath == ZKFileEoesModel::kVideoSizeKey) {
        showVideoSize();
        if (needShowMeidaInfoView())
            m_mediaInfoView->setHidden(false);
    } else {
        configForFileModel();
    }
    setNeedsDisplay();
}
