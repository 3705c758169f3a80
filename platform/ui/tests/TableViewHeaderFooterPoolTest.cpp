// The header and footer views a table hands out: its title views in the style's
// case, queued again when they scroll away, and the app's own kinds by identifier.

#include "platform/ui/TableViewHeaderFooterPool.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Title views are made by the pool, given back with recycle and handed out again, while registered
// kinds come from their factory on each dequeue, and the tests follow views through both paths by
// their text and by pointer identity.
TEST(TableViewHeaderFooterPool, GroupedHeadersShowTheirTitleInCapitalsAndNothingElseChangesCase)
{
    const struct {
        bool grouped;
        bool footer;
        const char* title;
        const char* shown;
    } cases[] = {
        { true, false, "Réglages vidéo", "RÉGLAGES VIDÉO" },
        { true, true, "Réglages vidéo", "Réglages vidéo" },
        { false, false, "Réglages vidéo", "Réglages vidéo" },
        { false, true, "straße", "straße" },
        { true, false, "straße", "STRASSE" },
    };
    TableViewHeaderFooterPool pool;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto view = pool.titleView(c.title, c.grouped, c.footer);
        EXPECT_EQ(view->textLabel()->text(), c.shown);
        // Giving the view back lets a later case receive one that still holds another title, so
        // its text has to be set afresh each time.
        pool.recycle(view);
    }
}

TEST(TableViewHeaderFooterPool, OnlyTheTablesTitleViewsAreQueuedAgain)
{
    TableViewHeaderFooterPool pool;
    EXPECT_FALSE(pool.dequeue("summary")) << "nothing registered";
    pool.registerFactory("summary", [](const std::string& id) { return TableViewHeaderFooterView::create(id); });
    auto own = pool.dequeue("summary");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->reuseIdentifier(), "summary");

    auto title = pool.titleView("Photos", false, false);
    // Three kinds of view are offered and only the title view may be kept. The next title request
    // takes it, leaving the queue empty for the last check.
    pool.recycle(title);
    pool.recycle(own);
    pool.recycle(View::create());
    EXPECT_EQ(pool.titleView("Videos", false, false), title);
    EXPECT_NE(pool.dequeue("summary"), own) << "the delegate's views are its own";
    EXPECT_NE(pool.dequeue(""), title) << "the queue held one title view";
}

} // namespace
