/*
 * Browses folders one level per controller: each instance lists the subfolders of m_folder in a
 * table, and selecting a row pushes another instance for that subfolder. The listing is read again
 * whenever the view is about to appear, so coming back to a level shows its current state. All
 * levels share one choose callback, which receives the folder of the level whose Save button was
 * tapped.
 */
#include "platform/ui/FolderChooserViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace tov {

namespace {

constexpr const char* kCellIdentifier = "folder";

}

std::shared_ptr<FolderChooserViewController> FolderChooserViewController::create(std::filesystem::path folder,
    Choose onChoose, Cancel onCancel)
{
    // The callbacks are wrapped once in shared pointers so that every pushed level can call the
    // same objects. A null m_onCancel later means no Cancel button.
    return make(std::move(folder), std::make_shared<Choose>(std::move(onChoose)),
        onCancel ? std::make_shared<Cancel>(std::move(onCancel)) : nullptr);
}

std::shared_ptr<FolderChooserViewController> FolderChooserViewController::make(std::filesystem::path folder,
    std::shared_ptr<Choose> onChoose, std::shared_ptr<Cancel> onCancel)
{
    std::shared_ptr<FolderChooserViewController> chooser(new FolderChooserViewController());
    chooser->m_folder = std::move(folder);
    chooser->m_onChoose = std::move(onChoose);
    chooser->m_onCancel = std::move(onCancel);
    // A path such as "/" or "/a/b/" has an empty filename, so the whole path becomes the title.
    std::string name = chooser->m_folder.filename().string();
    if (name.empty())
        name = chooser->m_folder.string();
    chooser->setTitle(name);
    // The buttons belong to the chooser's own navigation item, so a strong reference in their
    // handlers would keep the chooser alive in a cycle.
    std::weak_ptr<ViewController> weak = chooser;
    chooser->navigationItem()->setRightBarButtonItem(
        BarButtonItem::createWithSystemItem(BarButtonSystemItem::Save, [weak](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<FolderChooserViewController>(weak.lock()))
                self->chooseShownFolder();
        }));
    if (chooser->m_onCancel) {
        chooser->navigationItem()->setLeftBarButtonItem(
            BarButtonItem::createWithSystemItem(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
                auto self = std::static_pointer_cast<FolderChooserViewController>(weak.lock());
                if (self && self->m_onCancel)
                    (*self->m_onCancel)();
            }));
    }
    return chooser;
}

void FolderChooserViewController::loadView()
{
    m_table = TableView::create(Screen::main().bounds(), TableViewStyle::Plain);
    m_table->registerCellFactory(kCellIdentifier, [](const std::string& id) {
        auto cell = TableViewCell::create(TableViewCellStyle::Default, id);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    });
    auto self = std::static_pointer_cast<FolderChooserViewController>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    setView(m_table);
}

void FolderChooserViewController::viewWillAppear(bool)
{
    reload();
}

void FolderChooserViewController::reload()
{
    m_subfolders.clear();
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
    // and a failure midway keeps the names read so far.
    for (std::filesystem::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A separate error code, so an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        if (name.empty() || name[0] == '.' || !it->is_directory(typeError))
            continue;
        m_subfolders.push_back(name);
    }
    // Directory order is unspecified. The sort compares bytes, so "Zoo" comes before "apple".
    std::sort(m_subfolders.begin(), m_subfolders.end());
    // The names must be complete before this, because the table asks for its row count and cells
    // from them.
    if (m_table)
        m_table->reloadData();
}

void FolderChooserViewController::chooseShownFolder()
{
    if (m_onChoose && *m_onChoose)
        (*m_onChoose)(m_folder);
}

int64_t FolderChooserViewController::tableViewNumberOfRowsInSection(TableView&, int64_t)
{
    return int64_t(m_subfolders.size());
}

std::shared_ptr<TableViewCell> FolderChooserViewController::tableViewCellForRowAtIndexPath(TableView& table,
    const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    cell->textLabel()->setText(m_subfolders.at(size_t(path.row)));
    return cell;
}

void FolderChooserViewController::tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    auto nav = navigationController();
    if (!nav || size_t(path.row) >= m_subfolders.size())
        return;
    // Only the first level can carry Cancel; pushed levels get null and so keep their left button
    // unset.
    auto next = make(m_folder / m_subfolders[size_t(path.row)], m_onChoose, nullptr);
    nav->pushViewController(next, true);
}

} // namespace tov
