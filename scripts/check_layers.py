#!/usr/bin/env python3
"""Holds the link graph the CMake files declare against the layer table, and the
sources' includes against the graph.

The graph is the configure step's build/link-graph.txt (cmake/LinkGraph.cmake): each
target with the libraries its target_link_libraries name, nothing derived. The table is
the one between the "layer-table" markers of docs/ARCHITECTURE.md: the layers, lowest
first, and each library and executable with its layer, folder and direct links.

It fails, naming the edge, on
- a cycle between targets (printed as the chain that closes it);
- a link the table forbids: to a higher layer, between two libraries of a layer whose
  libraries stand side by side (the feature screens), from a platform/ library to app
  code, from anything the table lists to a test target;
- any difference between the table and the declared graph (a target or a link on one
  side only, a library in another folder);
- a file that includes a header of a library its target does not link, directly or
  through others;
- a file under platform/ that includes app code.

Test and bench targets (every source in a tests/, testing/ or bench/ folder) stay out of
the table; cycles and includes are checked for them too.

Usage: check_layers.py GRAPH_FILE TABLE_FILE [SOURCE_DIR]
(SOURCE_DIR: where the sources are read, by default the one the graph names).
Prints each fault and exits 1 on any.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
TEST_FOLDERS = {"tests", "testing", "bench"}


class Graph:
    def __init__(self, path):
        self.source_dir = None
        self.kinds = {}
        self.folders = {}
        self.links = {}
        self.sources = {}
        with open(path) as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "source-dir":
                    self.source_dir = fields[1]
                elif fields[0] == "target":
                    self.kinds[fields[1]] = fields[2]
                    self.folders[fields[1]] = fields[3]
                    self.links.setdefault(fields[1], [])
                    self.sources.setdefault(fields[1], [])
                elif fields[0] == "link":
                    self.links.setdefault(fields[1], []).append(fields[2])
                elif fields[0] == "source":
                    self.sources.setdefault(fields[1], []).append(os.path.normpath(fields[2]))
        # Only links between the project's own targets make the graph; system libraries
        # (PkgConfig::..., Threads::Threads, GTest::gtest) are not layers.
        self.edges = {t: sorted(set(d for d in deps if d in self.kinds)) for t, deps in self.links.items()}

    def is_test_target(self, target):
        sources = self.sources.get(target, [])
        return bool(sources) and all(TEST_FOLDERS & set(s.split(os.sep)[:-1]) for s in sources)


class Table:
    """The two markdown tables between <!-- layer-table --> and <!-- /layer-table -->."""

    def __init__(self, path):
        with open(path) as f:
            text = f.read()
        match = re.search(r"<!-- layer-table -->(.*?)<!-- /layer-table -->", text, re.S)
        if not match:
            sys.exit(f"check-layers: {path} has no <!-- layer-table --> section")
        self.layers = []          # lowest first
        self.side_by_side = set()  # layers whose libraries never link each other
        self.layer_of = {}
        self.folder_of = {}
        self.links = {}
        rows = [self.cells(line) for line in match.group(1).splitlines() if line.strip().startswith("|")]
        header = None
        for cells in rows:
            if all(set(c) <= set("-: ") for c in cells):
                continue
            if cells[0] == "layer":
                header = cells
                continue
            if header is None:
                continue
            if header[1].startswith("its libraries link each other"):
                self.layers.append(cells[0])
                if cells[1] == "no":
                    self.side_by_side.add(cells[0])
            else:
                name = cells[1].strip("`")
                self.layer_of[name] = cells[0]
                self.folder_of[name] = cells[2].strip("`").rstrip("/")
                self.links[name] = sorted(set(self.names(cells[3])))
        for name, layer in self.layer_of.items():
            if layer not in self.layers:
                sys.exit(f"check-layers: {name} is in layer '{layer}', which the table of layers does not list")

    @staticmethod
    def cells(line):
        return [c.strip() for c in line.strip().strip("|").split("|")]

    @staticmethod
    def names(cell):
        return re.findall(r"`([^`]+)`", cell)

    def rank(self, name):
        return self.layers.index(self.layer_of[name])


def find_cycles(edges):
    """Each strongly connected component of more than one node (or with a self-link),
    with one chain through it that closes."""
    index_of, low, stack, on_stack, counter, found = {}, {}, [], set(), [0], []

    def visit(node):
        index_of[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in edges.get(node, []):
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
            if len(component) > 1 or node in edges.get(node, []):
                found.append(chain_through(sorted(component), edges))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index_of:
            visit(node)
    return found


def chain_through(component, edges):
    """The shortest way from the component's first node back to itself."""
    members, start = set(component), component[0]
    previous, todo = {}, [start]
    while todo:
        current = todo.pop(0)
        for nxt in edges.get(current, []):
            if nxt not in members:
                continue
            if nxt == start:
                chain = [current]
                while chain[-1] != start:
                    chain.append(previous[chain[-1]])
                return list(reversed(chain)) + [start]
            if nxt not in previous:
                previous[nxt] = current
                todo.append(nxt)
    return component


def is_platform(folder):
    return folder == "platform" or folder.startswith("platform/")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    graph = Graph(sys.argv[1])
    table = Table(sys.argv[2])
    source_dir = os.path.realpath(sys.argv[3] if len(sys.argv) == 4 else graph.source_dir)
    faults = []

    for cycle in find_cycles(graph.edges):
        faults.append("cycle: " + " -> ".join(cycle))

    tests = {t for t in graph.kinds if graph.is_test_target(t)}
    listed = [t for t in sorted(graph.kinds) if t not in tests]

    # The table and the declared graph say the same.
    for target in listed:
        if target not in table.layer_of:
            faults.append(f"{target} ({graph.folders[target]}) is built but not in the layer table")
            continue
        if graph.folders[target] != table.folder_of[target]:
            faults.append(f"{target} is built in {graph.folders[target]}/, the layer table puts it in "
                          f"{table.folder_of[target]}/")
        declared = set(graph.edges[target])
        for dep in sorted(declared - set(table.links[target])):
            faults.append(f"{target} links {dep}, which the layer table does not list")
        for dep in sorted(set(table.links[target]) - declared):
            faults.append(f"the layer table says {target} links {dep}, which its CMake files do not declare")
    for target in sorted(set(table.layer_of) - set(listed)):
        faults.append(f"the layer table lists {target}, which the build does not make")

    # Every declared link against the layers.
    for target in listed:
        if target not in table.layer_of:
            continue
        for dep in graph.edges[target]:
            edge = f"{target} -> {dep}"
            if dep in tests:
                faults.append(f"forbidden edge {edge}: {dep} is a test target")
                continue
            if dep not in table.layer_of:
                continue
            if is_platform(graph.folders[target]) and not is_platform(graph.folders[dep]):
                faults.append(f"forbidden edge {edge}: {target} is platform code and links app code")
            elif table.rank(dep) > table.rank(target):
                faults.append(f"forbidden edge {edge}: layer '{table.layer_of[target]}' links the higher "
                              f"layer '{table.layer_of[dep]}'")
            elif table.rank(dep) == table.rank(target) and table.layer_of[target] in table.side_by_side:
                faults.append(f"forbidden edge {edge}: the {table.layer_of[target]} stand side by side and never "
                              f"link each other (open a neighbour's screens through ZKScreenRouter)")

    # Includes stay within what the including target links.
    owner = {}
    for target in sorted(graph.kinds):
        if graph.kinds[target] == "STATIC_LIBRARY":
            for path in graph.sources[target]:
                owner.setdefault(path, target)

    closure_cache = {}

    def closure(name):
        if name not in closure_cache:
            seen, todo = {name}, [name]
            while todo:
                for nxt in graph.edges.get(todo.pop(), []):
                    if nxt not in seen:
                        seen.add(nxt)
                        todo.append(nxt)
            closure_cache[name] = seen
        return closure_cache[name]

    def includes_of(path):
        try:
            with open(os.path.join(source_dir, path), errors="replace") as f:
                text = f.read()
        except OSError:
            return []
        found = []
        for included in INCLUDE.findall(text):
            for candidate in (os.path.normpath(included), os.path.normpath(os.path.join(os.path.dirname(path), included))):
                if os.path.isfile(os.path.join(source_dir, candidate)):
                    found.append(candidate)
                    break
        return found

    for target in sorted(graph.kinds):
        reachable = closure(target)
        for path in graph.sources[target]:
            for included in includes_of(path):
                lib = owner.get(included)
                if lib is None or lib in reachable:
                    continue
                faults.append(f"{path} ({target}) includes {included} of {lib}, which {target} does not link: "
                              f"move the code down, or give {target} an interface that a higher layer fills")

    # platform/ never includes app code, tests included.
    for root, _dirs, files in os.walk(os.path.join(source_dir, "platform")):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, file), source_dir)
            for included in includes_of(path):
                if not is_platform(os.path.dirname(included)):
                    faults.append(f"{path} is platform code and includes app code: {included}")

    for fault in faults:
        print("check-layers: " + fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) in the module graph")
        return 1
    libraries = sum(1 for t in listed if graph.kinds[t] == "STATIC_LIBRARY")
    print(f"check-layers: {libraries} libraries and {len(listed) - libraries} executables as the layer table says, "
          f"no cycle, every include within what its target links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
