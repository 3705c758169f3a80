/*
 * Works out header, footer and row heights from the values passed in, trying an explicit height
 * before the style's own.
 */
#include "platform/ui/TableViewSectionHeights.h"

#include "platform/ui/TableViewDelegate.h"

namespace tov {

namespace {

constexpr double kPlainTitleHeight = 28;
constexpr double kGroupedGap = 18;
constexpr double kGroupedTitleHeight = 38;

// The delegate's or the table's height, unless both leave it to the style.
std::optional<double> chosen(const TableViewSectionHeights::Supplementary& view)
{
    // An automatic answer counts as no answer and falls through to the table's setting; an answer
    // of 0 is a real height and is kept.
    if (view.asked && *view.asked != kTableViewAutomaticDimension)
        return *view.asked;
    if (view.tableSetting != kTableViewAutomaticDimension)
        return view.tableSetting;
    return std::nullopt;
}

} // namespace

double TableViewSectionHeights::header(const Supplementary& header)
{
    if (auto height = chosen(header))
        return *height;
    // A view without a title does not change the grouped height: the section still gets just the
    // gap.
    if (header.grouped)
        return header.hasTitle ? kGroupedTitleHeight : kGroupedGap;
    return header.hasTitle || header.hasView ? kPlainTitleHeight : 0;
}

double TableViewSectionHeights::footer(const Supplementary& footer)
{
    if (auto height = chosen(footer))
        return *height;
    // The gap between grouped sections is the next header's.
    if (footer.grouped)
        return footer.hasTitle ? kGroupedTitleHeight : 0;
    return footer.hasTitle || footer.hasView ? kPlainTitleHeight : 0;
}

TableViewSectionHeights::Row TableViewSectionHeights::row(std::optional<double> asked, double rowHeight, double estimatedRowHeight)
{
    // The delegate's automatic answer outranks a fixed rowHeight: asked automatic, with rowHeight
    // 44 and an estimate of 60, gives 60 marked as estimated.
    const double height = asked.value_or(rowHeight);
    if (height == kTableViewAutomaticDimension)
        return { estimatedRowHeight, true };
    return { height, false };
}

} // namespace tov
