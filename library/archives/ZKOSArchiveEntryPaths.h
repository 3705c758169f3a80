#pragma once

// Where an archive entry's name puts it inside the destination, or that it leads out.
// A name that is absolute, holds a NUL or has a ".." component leads out; "." and empty
// components are dropped. While a nested archive is extracted, names are read below its
// base folder, and follow the folders the run had to give a free name. A link's target
// must lead down from the link: never absolute, never "..", never its own folder.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZKOSArchiveEntryPaths {
public:
    static std::vector<std::string> split(std::string_view path);
    // The components with "/" between them.
    static std::string joined(const std::vector<std::string>& components);
    static bool isUnsafeLinkTarget(std::string_view target);

    // The components inside the destination; empty when the name is the current base
    // itself, nothing when it leads out.
    std::optional<std::vector<std::string>> resolve(std::string_view name) const;

    // Nested archives: their entry names are read below the folder pushed last.
    void pushBase(const std::string& relativeFolder);
    void popBase();
    size_t depth() const { return m_bases.size(); }
    // The folder at path (as the current nested archive asked for it) was made under
    // the name used instead; later names of that archive follow it.
    void noteRenamed(const std::vector<std::string>& path, const std::string& used);

private:
    std::vector<std::vector<std::string>> m_bases;
    // Per nesting level, from the path asked for to the name used.
    std::vector<std::map<std::string, std::string>> m_renamedFolders;
};
