#pragma once

// The ordered outcome of a fetch: a snapshot taken when the fetch ran, so later
// library changes never shift its indexes (fetch again to see them). Immutable once
// made, so it may be read from any thread.

#include <cassert>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tov {

template <typename T>
class FetchResult {
public:
    using Object = std::shared_ptr<const T>;

    FetchResult() = default;
    explicit FetchResult(std::vector<Object> objects)
        : m_objects(std::move(objects))
    {
    }

    size_t count() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }

    const Object& objectAtIndex(size_t index) const
    {
        assert(index < m_objects.size() && "FetchResult::objectAtIndex: index out of range; check count() first");
        return m_objects[index];
    }
    const Object& operator[](size_t index) const { return objectAtIndex(index); }
    Object firstObject() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    Object lastObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }

    // Objects compare by identity of what they stand for (their localIdentifier).
    bool containsObject(const T& object) const { return indexOfObject(object) != npos; }
    size_t indexOfObject(const T& object) const
    {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (*m_objects[i] == object)
                return i;
        }
        return npos;
    }

    // Calls block(object, index, stop) in order until the block sets stop.
    void enumerateObjects(const std::function<void(const Object&, size_t, bool&)>& block) const
    {
        bool stop = false;
        for (size_t i = 0; i < m_objects.size() && !stop; ++i)
            block(m_objects[i], i, stop);
    }

    const std::vector<Object>& objects() const { return m_objects; }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    std::vector<Object> m_objects;
};

} // namespace tov
