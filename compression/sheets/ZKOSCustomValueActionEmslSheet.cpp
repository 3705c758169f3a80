/*
 * Runs the sheets that edit a parameter through an optional source-value row, an optional
 * Customize row and a list of fixed options, in that order. The two flags of editedParameter() and
 * its option list decide the row numbers, heights and cells, so these agree as long as the
 * parameter stays the same between reloads. Typing marks the Customize row, and the sheet is moved
 * up for the keyboard. OK checks a typed value first, then starts the exit, writes the choice into
 * the parameter and reports -1.
 */
#include "compression/sheets/ZKOSCustomValueActionEmslSheet.h"

#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKSheetRows.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StrictNumber.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// How long a refused value's message stays, and how long the sheet takes to move.
constexpr double kMessageSeconds = 1.5;
constexpr double kLiftSeconds = 0.2;
// The room a message wants around it in the dimmed part above the panel.
constexpr double kMessageMargin = 8;

}

ZKOSCustomValueActionEmslSheet::~ZKOSCustomValueActionEmslSheet()
{
    // Observers were added under shared_from_this(), which cannot be used in a destructor. The
    // class has several bases, so the cast names the ViewController part whose address identifies
    // the observer.
    tov::NotificationCenter::defaultCenter()->removeObserver(static_cast<tov::ViewController*>(this));
}

std::string ZKOSCustomValueActionEmslSheet::appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::string ZKOSCustomValueActionEmslSheet::invalidInputMessage()
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Invalid input", "Invalid input");
}

// Returns nothing for an accepted text and the message to show for a refused one. With bounds 16
// and 4096, "5000" is a number but fails the second test, and the message ends in "16~4096".
std::optional<std::string> ZKOSCustomValueActionEmslSheet::checkTypedNumber(const std::string& text, int64_t minimum,
    int64_t maximum, const std::string& rangeLabel)
{
    if (!ZKCustomizeEmslTableViewCell::isTypedNumber(text))
        return invalidInputMessage();
    // Digits of other scripts pass the check above but read as no number; they, an
    // overflow and a value outside the bounds all get the range message.
    if (!tov::StrictNumber::parseInteger(text, minimum, maximum))
        return rangeLabel + ": " + std::to_string(minimum) + "~" + std::to_string(maximum);
    return std::nullopt;
}

std::string ZKOSCustomValueActionEmslSheet::placeholder(int64_t minimum, int64_t maximum) const
{
    return std::to_string(minimum) + "~" + std::to_string(maximum);
}

std::optional<int64_t> ZKOSCustomValueActionEmslSheet::originalRow() const
{
    const auto* parameter = editedParameter();
    if (!parameter || !parameter->isContainOriginalValue)
        return std::nullopt;
    return 0;
}

std::optional<int64_t> ZKOSCustomValueActionEmslSheet::customizeRow() const
{
    const auto* parameter = editedParameter();
    if (!parameter || !parameter->isContainCustom)
        return std::nullopt;
    // The source-value row, when there is one, takes row 0 and pushes this one to row 1.
    return parameter->isContainOriginalValue ? 1 : 0;
}

std::optional<size_t> ZKOSCustomValueActionEmslSheet::optionIndexForRow(int64_t row) const
{
    const auto* parameter = editedParameter();
    if (!parameter)
        return std::nullopt;
    // With both flags set, row 3 gives 3 - 1 - 1 = 1, the second option, and row 1 gives -1, which
    // is no option. The sum is signed so that the leading rows come out negative instead of
    // wrapping round to a huge index.
    const int64_t index = row - int64_t(parameter->isContainOriginalValue) - int64_t(parameter->isContainCustom);
    if (index < 0 || index >= int64_t(parameter->supportOptions.size()))
        return std::nullopt;
    return size_t(index);
}

// Must add up the same heights that tableViewHeightForRowAtIndexPath gives row by row, or the
// panel is too short or leaves a gap. Three options of 44 and a Customize row of 80 make 212.
double ZKOSCustomValueActionEmslSheet::collectionViewHeight() const
{
    const auto* parameter = editedParameter();
    if (!parameter)
        return 0;
    double height = cellHeight * double(parameter->supportOptions.size());
    if (parameter->isContainOriginalValue)
        height += ZKOriginalEmslTableViewCell::cellHeight();
    if (parameter->isContainCustom)
        height += customizeRowHeight();
    return height;
}

void ZKOSCustomValueActionEmslSheet::registerRows(tov::TableView& table)
{
    table.registerCellClass<ZKOriginalEmslTableViewCell>(ZKSheetRows::kOriginalCellId);
    registerCustomizeRow(table);
    ZKSheetRows::registerBasicRow(table);
}

void ZKOSCustomValueActionEmslSheet::viewDidLoad()
{
    ZKOSBaseActionEmslSheet::viewDidLoad();

    // The notification center outlives the sheet. A strong capture would keep the sheet alive, and
    // the destructor that removes these observers would not run.
    std::weak_ptr<ZKOSCustomValueActionEmslSheet> weak
        = std::static_pointer_cast<ZKOSCustomValueActionEmslSheet>(shared_from_this());
    auto center = tov::NotificationCenter::defaultCenter();
    center->addObserver(shared_from_this(), tov::Keyboard::kWillShowNotification, nullptr,
        [weak](const tov::Notification& notification) {
            if (auto sheet = weak.lock())
                sheet->keyboardShow(notification.userInfo);
        });
    center->addObserver(shared_from_this(), tov::Keyboard::kWillHideNotification, nullptr,
        [weak](const tov::Notification&) {
            if (auto sheet = weak.lock())
                sheet->keyboardHide();
        });
}

void ZKOSCustomValueActionEmslSheet::traitCollectionDidChange(const tov::TraitCollection& previous)
{
    ZKOSBaseActionEmslSheet::traitCollectionDidChange(previous);
    const auto row = customizeRow();
    // The view check comes before collectionView(), which would otherwise make the table just for
    // this. A Customize row that is off screen gets its style when it is next built.
    if (!row || !isViewLoaded())
        return;
    if (auto cell = collectionView()->cellForRowAtIndexPath({ 0, *row }))
        applyStyleToCustomizeCell(*cell, previous, traitCollection());
}

int64_t ZKOSCustomValueActionEmslSheet::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    const auto* parameter = editedParameter();
    if (!parameter)
        return 0;
    return int64_t(parameter->supportOptions.size()) + int64_t(parameter->isContainOriginalValue)
        + int64_t(parameter->isContainCustom);
}

std::optional<double> ZKOSCustomValueActionEmslSheet::tableViewHeightForRowAtIndexPath(tov::TableView&,
    const tov::IndexPath& indexPath)
{
    // An absent row is an empty optional, which equals no number, so the comparison needs no
    // separate test.
    if (originalRow() == indexPath.row)
        return ZKOriginalEmslTableViewCell::cellHeight();
    if (customizeRow() == indexPath.row)
        return customizeRowHeight();
    return cellHeight;
}

std::shared_ptr<tov::TableViewCell> ZKOSCustomValueActionEmslSheet::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    const auto* parameter = editedParameter();
    if (!parameter)
        return tov::TableViewCell::create();
    if (originalRow() == indexPath.row)
        return originalCell(table, indexPath);
    if (customizeRow() == indexPath.row) {
        auto cell = customizeCell(table, indexPath);
        // A row made, or taken from the queue, after a change of style has missed it.
        tov::TraitCollection other = traitCollection();
        // The previous style is made to differ from the current one, so the row sees a change and
        // restyles itself: a sheet now in Dark passes Light as the previous style.
        other.style = other.style == tov::UserInterfaceStyle::Dark ? tov::UserInterfaceStyle::Light : tov::UserInterfaceStyle::Dark;
        applyStyleToCustomizeCell(*cell, other, traitCollection());
        return cell;
    }
    const auto index = optionIndexForRow(indexPath.row);
    if (!index)
        return tov::TableViewCell::create();
    const std::string& option = parameter->supportOptions[*index];
    // Compares the stored option, not the title shown for it, so recommendedValue has to be
    // written the way supportOptions writes it.
    const bool recommended = parameter->recommendedValue && *parameter->recommendedValue == option;
    return ZKSheetRows::basicRow(table, indexPath, optionTitle(option), recommended ? appText("Recommend") : "",
        markImageForRow(indexPath.row));
}

std::shared_ptr<tov::TableViewCell> ZKOSCustomValueActionEmslSheet::originalCell(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // Must not be null here; tableViewCellForRowAtIndexPath has checked it before calling.
    const auto* parameter = editedParameter();
    auto cell = std::static_pointer_cast<ZKOriginalEmslTableViewCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(ZKSheetRows::kOriginalCellId, indexPath));
    cell->mImageView()->setImage(markImageForRow(indexPath.row));
    const std::string title = originalValueTitle();
    cell->mTitleLabel()->setText(title);
    cell->originalTitleLabel()->setText(originalRowTitle());
    if (originalRowShowsRecommendation()) {
        // Unlike the option rows, this one compares the recommendation with the title on display.
        const bool recommended = parameter->recommendedValue && *parameter->recommendedValue == title;
        cell->mDetailLabel()->setText(recommended ? appText("Recommend") : "");
    }
    // This changes only how the row looks and reacts; the choice itself is refused in
    // tableViewWillSelectRowAtIndexPath.
    if (parameter->disabledOriginalValue) {
        cell->disabledTableViewCell();
        cell->selectionStyle = tov::TableViewCellSelectionStyle::None;
    }
    return cell;
}

std::optional<tov::IndexPath> ZKOSCustomValueActionEmslSheet::tableViewWillSelectRowAtIndexPath(tov::TableView&,
    const tov::IndexPath& indexPath)
{
    // A source value that cannot be encoded is shown but never chosen.
    const auto* parameter = editedParameter();
    if (parameter && parameter->disabledOriginalValue && originalRow() == indexPath.row)
        return std::nullopt;
    return indexPath;
}

void ZKOSCustomValueActionEmslSheet::customizeEditingDidBegin()
{
    const auto row = customizeRow();
    if (row) {
        // Set before any image is fetched, because markImageForRow compares each row with this
        // index.
        setSelectedIndex(*row);
        // The Customize row only changes its mark: rebuilding it would end the typing.
        std::vector<tov::IndexPath> others;
        for (const auto& path : collectionView()->indexPathsForVisibleRows()) {
            if (path.row == *row) {
                if (auto cell = collectionView()->cellForRowAtIndexPath(path))
                    setCustomizeCellMark(*cell, markImageForRow(*row));
            } else {
                others.push_back(path);
            }
        }
        // Only visible rows need the reload; the others get the right mark when they are built on
        // scrolling in.
        if (!others.empty())
            collectionView()->reloadRowsAtIndexPaths(others, tov::TableViewRowAnimation::None);
    }
    // Tablets use a fixed lift of their own beside the one keyboardShow works out. Both set the
    // same transform, so the later call decides the position.
    if (isTablet() && (!tabletTypingLiftNeedsLandscape() || isLandscape()))
        liftSheet(tabletTypingLift());
}

void ZKOSCustomValueActionEmslSheet::customizeEditingDidEnd()
{
    if (const auto row = customizeRow())
        collectionView()->scrollToRowAtIndexPath({ 0, *row }, tov::TableViewScrollPosition::Middle, true);
    if (isTablet() && (!tabletTypingLiftNeedsLandscape() || isLandscape()))
        liftSheet(0);
}

void ZKOSCustomValueActionEmslSheet::keyboardShow(const tov::Value::Dictionary& userInfo)
{
    if (!customizeRow() || (keyboardLiftNeedsLandscape() && !isLandscape()))
        return;
    const auto frame = tov::Keyboard::frameFromUserInfo(userInfo);
    // A keyboard 300 points high with a fraction of 0.5 lifts the sheet by 150. Without a frame in
    // the notification the sheet goes to its resting place.
    liftSheet(frame ? frame->height() * keyboardLiftFraction() : 0);
}

void ZKOSCustomValueActionEmslSheet::keyboardHide()
{
    if (!customizeRow() || (keyboardLiftNeedsLandscape() && !isLandscape()))
        return;
    liftSheet(0);
}

bool ZKOSCustomValueActionEmslSheet::isLandscape()
{
    // Goes by the shape of the view, not by how the device is held: 700 by 1000 is portrait, and
    // so is a square.
    const tov::Rect b = view()->bounds();
    return b.width() > b.height();
}

bool ZKOSCustomValueActionEmslSheet::isTablet()
{
    return traitCollection().idiom == tov::UserInterfaceIdiom::Pad;
}

void ZKOSCustomValueActionEmslSheet::liftSheet(double amount)
{
    auto sheetView = view();
    // The translation replaces the last one and is not added to it: 100 followed by 80 leaves the
    // sheet 80 up, and 0 puts it back. The block holds a reference to a local, so it must run
    // before animate returns.
    tov::ViewAnimation::animate(kLiftSeconds, [&] { sheetView->setTransform(tov::AffineTransform::makeTranslation(0, -amount)); });
}

void ZKOSCustomValueActionEmslSheet::showMessage(const std::string& message)
{
    auto hud = tov::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(tov::ProgressHUDMode::Text);
    hud->detailsLabel()->setText(message);
    hud->removeFromSuperViewOnHide = true;
    // Placed before the hide timer starts, and after the text is set, because the text decides the
    // size of the box. m_messageHUD is weak, so messageHUD() gives null once the message is gone.
    placeMessage(*hud);
    hud->hideAnimatedAfterDelay(true, kMessageSeconds);
    m_messageHUD = hud;
}

void ZKOSCustomValueActionEmslSheet::placeMessage(tov::ProgressHUD& hud)
{
    // In the middle of the sheet's view the message would lie over the rows, on the
    // Customize row and the field just typed into; it goes in the middle of the
    // dimmed part above the panel when it fits there, and stays in the middle else.
    hud.layoutIfNeeded();
    auto sheetView = view();
    // The top of the window in the sheet's own coordinates. The sheet may be lifted for the
    // keyboard: at 200 points up the window starts at y 200, and a message placed above that would
    // be off screen.
    const double visibleTop = sheetView->convertPointFromView({ 0, 0 }, nullptr).y + sheetView->safeAreaInsets().top;
    const auto& panel = mainStackView();
    const double panelTop = panel->convertRectToView(panel->bounds(), sheetView.get()).minY();
    // A box 60 high needs 60 + 2 * 8 = 76 points; a gap of exactly 76 still takes it.
    if (panelTop - visibleTop < hud.bezelView()->bounds().height() + 2 * kMessageMargin)
        return;
    const tov::Point centre = hud.convertPointToView({ hud.bounds().midX(), hud.bounds().midY() }, sheetView.get());
    // The offset counts from the message's own centre. With visibleTop 50, panelTop 300 and a
    // centre at 400, the target is 175 and the offset -225.
    hud.offset = { 0, (visibleTop + panelTop) / 2 - centre.y };
    hud.setNeedsLayout();
}

std::shared_ptr<tov::View> ZKOSCustomValueActionEmslSheet::messageHUD() const
{
    return m_messageHUD.lock();
}

void ZKOSCustomValueActionEmslSheet::headerDoneButtonPressed()
{
    auto* parameter = editedParameter();
    // With nothing to edit, OK still closes the sheet and tells the delegate, but writes nothing.
    if (!parameter) {
        removeActionSheet();
        reportDone(-1);
        return;
    }
    const auto custom = customizeRow();
    if (custom && selectedIndex() == *custom) {
        // Off screen the row has given its texts back to the sheet when typing ended.
        const auto onScreen = typedTextsOnScreen();
        // OK can be pressed while the field is still being edited, when the stored text is older
        // than the one on screen, so the screen comes first.
        const std::vector<std::string> texts = onScreen ? *onScreen : storedTypedTexts();
        // Checked before the exit starts: a refused value leaves the sheet open, the parameter
        // untouched and the delegate uninformed.
        if (auto message = validationMessage(texts)) {
            showMessage(*message);
            return;
        }
        removeActionSheet();
        const std::string value = typedValue(texts);
        parameter->selectedOption = value;
        // Kept in both places: selectedOption is the choice in force, and a filled customOption
        // tells that it was typed, so it can be shown in the field again.
        parameter->customOption = value;
        reportDone(-1);
        return;
    }
    removeActionSheet();
    // With both flags and the options 24, 30 and 60, marked row 3 writes "30". An index that fits
    // no row leaves selectedOption as it was.
    if (originalRow() == selectedIndex())
        parameter->selectedOption = parameter->originalOption;
    else if (const auto index = optionIndexForRow(selectedIndex()))
        parameter->selectedOption = parameter->supportOptions[*index];
    // Cleared so that an earlier typed value is not taken for the present choice. The report comes
    // after the writes, so the listener reads the new values.
    parameter->customOption = "";
    reportDone(-1);
}
