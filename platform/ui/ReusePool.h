#pragma once

// The spare views of a list view, by reuse identifier: a factory registered for an
// identifier makes new views, and views scrolled out of sight wait in that
// identifier's queue until they are asked for again, prepared for reuse (the one
// queued last comes back first). Shared by the table and collection views for their
// cells and their header, footer and supplementary views. Main thread only; owned by
// its list view, which decides the identifier a view goes back under.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tov {

template <typename ViewType>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<ViewType>(const std::string&)>;

    void registerFactory(const std::string& reuseIdentifier, Factory factory) { m_factories[reuseIdentifier] = std::move(factory); }
    bool hasFactory(const std::string& reuseIdentifier) const { return m_factories.count(reuseIdentifier) > 0; }

    // A queued view, after its prepareForReuse; null when none waits.
    std::shared_ptr<ViewType> takeQueued(const std::string& reuseIdentifier)
    {
        auto& queue = m_queues[reuseIdentifier];
        if (queue.empty())
            return nullptr;
        auto view = std::move(queue.back());
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }

    // A new view from the identifier's factory; null without a factory or when the
    // factory makes none.
    std::shared_ptr<ViewType> make(const std::string& reuseIdentifier) { return make(reuseIdentifier, reuseIdentifier); }
    // The same for a pool keyed by more than the identifier (a kind and an identifier):
    // the factory registered under key is given reuseIdentifier.
    std::shared_ptr<ViewType> make(const std::string& key, const std::string& reuseIdentifier)
    {
        auto it = m_factories.find(key);
        if (it == m_factories.end())
            return nullptr;
        auto view = it->second(reuseIdentifier);
        if (view)
            ++m_created;
        return view;
    }

    void enqueue(const std::string& reuseIdentifier, std::shared_ptr<ViewType> view) { m_queues[reuseIdentifier].push_back(std::move(view)); }

    // How many views the factories have made (reuse keeps this small).
    size_t createdCount() const { return m_created; }

private:
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<ViewType>>> m_queues;
    size_t m_created { 0 };
};

} // namespace tov
