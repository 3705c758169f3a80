/*
 * Turns entry names into path components below the destination and judges link targets, on text
 * alone without touching the disk. resolve() starts from the base pushed last, adds the name's
 * components and then applies the renames noted for that nesting level. Bases and renames are two
 * stacks that grow and shrink together, so each pushBase() needs its popBase() once the nested
 * archive is done.
 */
#include "library/archives/ZKOSArchiveEntryPaths.h"

namespace {

// Link targets longer than a path can be are never made.
constexpr size_t kMaxLinkTarget = 4096;

}

// Empty parts are kept for the callers to drop: "a//b" gives "a", "" and "b".
std::vector<std::string> ZKOSArchiveEntryPaths::split(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The equal case matters: "a/" has to yield a last empty part, and an empty path yields one
    // empty part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string ZKOSArchiveEntryPaths::joined(const std::vector<std::string>& components)
{
    std::string path;
    for (auto& component : components) {
        if (!path.empty())
            path += '/';
        path += component;
    }
    return path;
}

bool ZKOSArchiveEntryPaths::isUnsafeLinkTarget(std::string_view target)
{
    if (target.empty() || target.size() > kMaxLinkTarget || target.front() == '/')
        return true;
    bool leadsSomewhere = false;
    for (auto& part : split(target)) {
        // Refused anywhere in the target, even in "a/../b", which would stay below the link.
        if (part == "..")
            return true;
        if (!part.empty() && part != ".")
            leadsSomewhere = true;
    }
    // "." (or "./") names the link's own folder: a loop, never a way down.
    return !leadsSomewhere;
}

std::optional<std::vector<std::string>> ZKOSArchiveEntryPaths::resolve(std::string_view name) const
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> components = m_bases.empty() ? std::vector<std::string> {} : m_bases.back();
    size_t baseSize = components.size();
    for (auto& part : split(name)) {
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            components.push_back(part);
    }
    // A name such as "./" added nothing and means the base itself.
    if (components.size() == baseSize)
        return std::vector<std::string> {};
    // A nested archive's later entries follow the folders it had to rename.
    if (!m_renamedFolders.empty() && !m_renamedFolders.back().empty()) {
        const auto& renamed = m_renamedFolders.back();
        // Goes from the outermost folder inwards, and each lookup uses the names already replaced.
        // If "a" was renamed to "a 2", then "a/b" is looked up as "a" and next as "a 2/b". Base
        // components are part of the key but are never replaced.
        for (size_t i = baseSize; i < components.size(); ++i) {
            auto it = renamed.find(joined({ components.begin(), components.begin() + static_cast<std::ptrdiff_t>(i) + 1 }));
            if (it != renamed.end())
                components[i] = it->second;
        }
    }
    return components;
}

// The folder is counted from the destination, not from the previous base, since resolve() reads
// only the last one.
void ZKOSArchiveEntryPaths::pushBase(const std::string& relativeFolder)
{
    std::vector<std::string> components;
    for (auto& part : split(relativeFolder)) {
        if (!part.empty() && part != ".")
            components.push_back(part);
    }
    m_bases.push_back(std::move(components));
    m_renamedFolders.emplace_back();
}

void ZKOSArchiveEntryPaths::popBase()
{
    if (!m_bases.empty()) {
        m_bases.pop_back();
        m_renamedFolders.pop_back();
    }
}

void ZKOSArchiveEntryPaths::noteRenamed(const std::vector<std::string>& path, const std::string& used)
{
    // Outside nested archives there is no level to note it in, and the rename is ignored.
    if (!m_renamedFolders.empty())
        m_renamedFolders.back()[joined(path)] = used;
}
