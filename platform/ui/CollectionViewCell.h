#pragma once

// One item of a collection view: a content view for the item's subviews over an
// optional background, with the selected and highlighted states (and an optional
// selected background shown in them). Main thread only; the collection view that
// shows it holds it and hands it out again after prepareForReuse.

#include "platform/ui/CollectionReusableView.h"

namespace tov {

class CollectionViewCell : public CollectionReusableView {
public:
    static std::shared_ptr<CollectionViewCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "CollectionViewCell"; }

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // Clears the selection and highlight; subclasses reset their own content too.
    void prepareForReuse() override;

    void layoutSubviews() override;
    std::string debugDetails() const override;

protected:
    friend class View;
    explicit CollectionViewCell(const std::string& reuseIdentifier = {});

private:
    void updateSelectedBackground();

    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
};

} // namespace tov
