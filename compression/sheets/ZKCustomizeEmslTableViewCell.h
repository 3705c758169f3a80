#pragma once

// The Customize row of the frame-rate and bit-rate sheets: a title, the selection
// mark, a number-pad field in a rounded box and a unit after it. It only collects:
// it tells its delegate when typing starts and ends, and says whether the text is
// made of decimal digits; the sheet judges the range and writes the parameter.
// The box follows the light or dark style from the first change on.
// Main thread only; the table holds it, and it holds its delegate weakly.

#include "compression/sheets/ZKCustomizeEmslTableViewCellDelegate.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TraitCollection.h"

#include <string_view>

class ZKCustomizeEmslTableViewCell : public tov::TableViewCell, public tov::TextFieldDelegate {
public:
    static std::shared_ptr<ZKCustomizeEmslTableViewCell> create(
        tov::TableViewCellStyle style = tov::TableViewCellStyle::Default, const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKCustomizeEmslTableViewCell"; }

    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::ImageView>& mImageView() const { return m_imageView; }
    const std::shared_ptr<tov::Label>& mDetailLabel() const { return m_detailLabel; }
    const std::shared_ptr<tov::View>& textFieldView() const { return m_textFieldView; }
    const std::shared_ptr<tov::TextField>& textField() const { return m_textField; }
    std::shared_ptr<ZKCustomizeEmslTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKCustomizeEmslTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // The field holds a non-empty run of decimal digits.
    bool textFieldIsValid() const;
    // Every character is a decimal digit of some script (Unicode category Nd); an empty
    // text passes too, which is why callers test emptiness first.
    static bool isNum(std::string_view text);
    // A non-empty run of decimal digits: what every entry row and sheet accepts as typed.
    static bool isTypedNumber(std::string_view text) { return !text.empty() && isNum(text); }
    // The boxes' colour for a style: the system's dark grey, else "#F5F6FA".
    static tov::Color textFieldViewBackgroundColor(tov::UserInterfaceStyle style);

    // The sheet passes trait changes on; a change of style recolours the box.
    void traitCollectionDidChange(const tov::TraitCollection& previous, const tov::TraitCollection& current);

    void textFieldDidBeginEditing(tov::TextField& field) override;
    void textFieldDidEndEditing(tov::TextField& field) override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKCustomizeEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::Label> m_detailLabel;
    std::shared_ptr<tov::View> m_textFieldView;
    std::shared_ptr<tov::TextField> m_textField;
    std::weak_ptr<ZKCustomizeEmslTableViewCellDelegate> m_delegate;
};
