#pragma once

// The preview of a file that cannot be shown, or that is gone: a generic document
// icon, the file's name, its kind ("MP4 File", "Folder", "Document") and its size
// when the file is there. Main thread only; the page holds it.

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class Label;

class PreviewEmptyView : public View {
public:
    static std::shared_ptr<PreviewEmptyView> create(const std::string& name, const std::string& kind, std::optional<uint64_t> fileSize,
        const Rect& frame = {});
    std::string className() const override { return "PreviewEmptyView"; }

    const std::shared_ptr<Label>& nameLabel() const { return m_name; }
    const std::shared_ptr<Label>& kindLabel() const { return m_kind; }
    const std::shared_ptr<Label>& sizeLabel() const { return m_size; }
    // Where the icon is drawn.
    Rect iconRect() const;

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    friend class View;
    PreviewEmptyView();

private:
    std::shared_ptr<Label> m_name;
    std::shared_ptr<Label> m_kind;
    std::shared_ptr<Label> m_size;
};

} // namespace tov
