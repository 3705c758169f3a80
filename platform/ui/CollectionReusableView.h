#pragma once

// A view a collection view hands out and takes back for reuse: cells and section
// headers and footers. prepareForReuse runs before it is handed out again.
// Main thread only; the collection view that shows it holds it.

#include "platform/ui/View.h"

#include <string>

namespace tov {

class CollectionReusableView : public View {
public:
    static std::shared_ptr<CollectionReusableView> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    virtual void prepareForReuse() { }
    std::string debugDetails() const override;

protected:
    friend class View;
    friend class CollectionView;
    explicit CollectionReusableView(std::string reuseIdentifier = {})
        : m_reuseIdentifier(std::move(reuseIdentifier))
    {
    }

private:
    std::string m_reuseIdentifier;
};

} // namespace tov
