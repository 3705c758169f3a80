#pragma once

// The names the library screen's actions give and check: the part of a name a rename
// edits and the name it makes of what was typed, the problems that stop a rename or a
// new zip (in the English text the screen localises), where a new zip goes and the
// folder an archive is extracted into. Reads the file system only to find a name free;
// stateless, so it may be used on any thread.

#include <optional>
#include <string>

class ZKFileLibraryEoesNaming {
public:
    // The extension after the last dot, none for a name that starts with its only dot.
    static std::string extensionOf(const std::string& name);
    static std::string withoutExtension(const std::string& name);

    // What a rename shows to edit: a folder's whole name, a file's without extension.
    static std::string editableName(const std::string& name, bool isFolder);
    // The new name of a rename: the typed text, with the file's extension kept.
    static std::string renamedName(const std::string& name, const std::string& typed, bool isFolder);
    // What stops a rename in folder to newName, typed as typed, in the user's language;
    // nothing when it may go on.
    static std::optional<std::string> renameProblem(const std::string& folder, const std::string& typed, const std::string& newName);

    // A new zip in folder named as typed (".zip" added unless it ends so, any case),
    // under a free name: its path, or what stops it.
    enum class ZipProblem { IllegalName,
        InvalidPassword,
        NameExists };
    struct ZipDestination {
        std::string path;
        std::optional<ZipProblem> problem;
    };
    static ZipDestination zipDestination(const std::string& folder, const std::string& typed, const std::string& password);

    // The free folder an archive is extracted into: its name without extension
    // ("x.tar.gz" loses both), made free under the name really used.
    static std::string extractionFolder(const std::string& folder, const std::string& archiveName);
};
