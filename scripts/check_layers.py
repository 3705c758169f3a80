#!/usr/bin/env python3
"""Checks the module graph of a configured build: reads the targets, their sources and
their dependencies from CMake's file API (codemodel-v2) and the quoted includes of
every source, and fails when

- the libraries' dependencies form a cycle;
- a file includes a header of a library that its own target does not link, directly
  or through others (an upward or sideways include);
- a file under platform/ includes app code;
- one feature-screen library links another (they reach each other through the
  screen router).

Usage: check_layers.py SOURCE_DIR BUILD_DIR. Prints each fault and exits 1 on any.
"""

import json
import os
import re
import sys

# The feature screens stand side by side; none may link another.
FEATURE_SCREENS = ["tov_compression_screens", "tov_editing_screens", "tov_library", "tov_settings"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def load_codemodel(build_dir):
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    indexes = sorted(f for f in os.listdir(reply) if f.startswith("index-"))
    if not indexes:
        sys.exit(f"check-layers: no file-API reply in {reply}")
    with open(os.path.join(reply, indexes[-1])) as f:
        index = json.load(f)
    model_file = None
    for response in index["reply"].values():
        if isinstance(response, dict) and response.get("kind") == "codemodel":
            model_file = response["jsonFile"]
    if model_file is None:
        sys.exit("check-layers: the file-API reply has no codemodel")
    with open(os.path.join(reply, model_file)) as f:
        model = json.load(f)
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"])) as f:
            targets[entry["id"]] = json.load(f)
    return targets


def main():
    source_dir = os.path.realpath(sys.argv[1])
    build_dir = os.path.realpath(sys.argv[2])
    targets = load_codemodel(build_dir)
    names = {tid: t["name"] for tid, t in targets.items()}
    deps = {t["name"]: sorted({names[d["id"]] for d in t.get("dependencies", []) if d["id"] in names})
            for t in targets.values()}
    kinds = {t["name"]: t["type"] for t in targets.values()}
    libraries = {n for n, k in kinds.items() if k == "STATIC_LIBRARY"}

    sources = {}
    owner = {}
    for t in targets.values():
        paths = []
        for s in t.get("sources", []):
            path = os.path.normpath(s["path"])
            if os.path.isabs(path):
                path = os.path.relpath(path, source_dir)
            if path.startswith(".."):
                continue
            paths.append(path)
            if t["name"] in libraries:
                owner.setdefault(path, t["name"])
        sources[t["name"]] = paths

    faults = []

    # Cycles between libraries (Tarjan's strongly connected components).
    index_of, low, stack, on_stack, counter = {}, {}, [], set(), [0]

    def visit(node):
        index_of[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in deps.get(node, []):
            if nxt not in libraries:
                continue
            if nxt not in index_of:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index_of[nxt])
        if low[node] == index_of[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1 or node in deps.get(node, []):
                faults.append("cycle between libraries: " + " <-> ".join(sorted(component)))

    sys.setrecursionlimit(10000)
    for lib in sorted(libraries):
        if lib not in index_of:
            visit(lib)

    closure_cache = {}

    def closure(name):
        if name in closure_cache:
            return closure_cache[name]
        seen, todo = set(), [name]
        while todo:
            current = todo.pop()
            for nxt in deps.get(current, []):
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        closure_cache[name] = seen
        return seen

    def includes_of(path):
        try:
            with open(os.path.join(source_dir, path), errors="replace") as f:
                text = f.read()
        except OSError:
            return []
        found = []
        for included in INCLUDE.findall(text):
            candidates = [os.path.normpath(included), os.path.normpath(os.path.join(os.path.dirname(path), included))]
            for candidate in candidates:
                if os.path.isfile(os.path.join(source_dir, candidate)):
                    found.append(candidate)
                    break
        return found

    # Includes must stay inside what the including target links.
    for name, paths in sorted(sources.items()):
        reachable = closure(name) | {name}
        for path in paths:
            for included in includes_of(path):
                lib = owner.get(included)
                if lib is None or lib in reachable:
                    continue
                faults.append(f"{path} ({name}) includes {included} of {lib}, which {name} does not link: "
                              f"move the code down, or give {name} an interface that a higher layer fills")

    # platform/ never includes app code, tests included.
    for root, dirs, files in os.walk(os.path.join(source_dir, "platform")):
        for file in files:
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, file), source_dir)
            for included in includes_of(path):
                if not included.startswith("platform" + os.sep):
                    faults.append(f"{path} is platform code and includes app code: {included}")

    # Feature screens never link each other.
    present = [f for f in FEATURE_SCREENS if f in libraries]
    for feature in present:
        for other in present:
            if other != feature and other in closure(feature):
                faults.append(f"{feature} links the feature screens of {other}: open its screens through ZKScreenRouter")

    for fault in faults:
        print("check-layers: " + fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) in the module graph")
        return 1
    print(f"check-layers: {len(libraries)} libraries, no cycle, every include within what its target links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
