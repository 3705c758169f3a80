#pragma once

// The array class's conveniences over std::vector: emptiness, the first element or
// nothing, block-driven search, filtering and mapping, and the mutable array's
// removals. Header-only templates; stateless, any thread the vector may be used on.
//
// "Nothing" is a null pointer for vectors of pointers (shared_ptr, raw) and an empty
// std::optional for other element types.

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZKArrayHelpers {

namespace detail {

template <typename T>
struct IsPointerLike : std::is_pointer<T> {
};
template <typename T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {
};

template <typename T>
struct IsOptional : std::false_type {
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
};

}

template <typename T>
bool isEmpty(const std::vector<T>& array)
{
    return array.empty();
}

// Element 0, or nothing for an empty array.
template <typename T>
auto firstObject(const std::vector<T>& array)
{
    if constexpr (detail::IsPointerLike<T>::value)
        return array.empty() ? T {} : array.front();
    else
        return array.empty() ? std::optional<T> {} : std::optional<T> { array.front() };
}

template <typename T, typename Predicate>
bool containsObjectWithBlock(const std::vector<T>& array, Predicate&& block)
{
    return std::any_of(array.begin(), array.end(), std::forward<Predicate>(block));
}

// The elements for which block answers true, in order.
template <typename T, typename Predicate>
std::vector<T> subarrayWithBlock(const std::vector<T>& array, Predicate&& block)
{
    std::vector<T> result;
    for (auto& element : array) {
        if (block(element))
            result.push_back(element);
    }
    return result;
}

// The block's results for each element in order, leaving out "nothing" results: block
// returns a std::optional<U> (giving a vector of U) or a pointer-like (null left out).
template <typename T, typename Transform>
auto arrayGenWithBlock(const std::vector<T>& array, Transform&& block)
{
    using Result = std::decay_t<std::invoke_result_t<Transform&, const T&>>;
    static_assert(detail::IsOptional<Result>::value || detail::IsPointerLike<Result>::value,
        "arrayGenWithBlock: the block must return a std::optional or a pointer, so that it can answer nothing");
    if constexpr (detail::IsOptional<Result>::value) {
        std::vector<typename Result::value_type> result;
        for (auto& element : array) {
            if (auto value = block(element))
                result.push_back(std::move(*value));
        }
        return result;
    } else {
        std::vector<Result> result;
        for (auto& element : array) {
            if (auto value = block(element))
                result.push_back(std::move(value));
        }
        return result;
    }
}

// Removes element 0 unless the array is empty.
template <typename T>
void removeFirstObject(std::vector<T>& array)
{
    if (!array.empty())
        array.erase(array.begin());
}

// Removes every element for which block answers true, and with it every element equal
// to one of those (the removal goes by equality, as a removal of objects does).
template <typename T, typename Predicate>
void removeObjectsWithCondition(std::vector<T>& array, Predicate&& block)
{
    std::vector<T> matched = subarrayWithBlock(array, block);
    std::erase_if(array, [&](const T& element) {
        return std::find(matched.begin(), matched.end(), element) != matched.end();
    });
}

}
