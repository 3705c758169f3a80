#!/usr/bin/env python3
"""Lists the texts the app looks up with a literal key, and the table each belongs to.

A lookup is a call of ZKLocalizeEoesUtil::localizedStringForKeyWithDefault (the shared
table, "Localizable" in Localize.bundle) or ZKAppLocalizeEoesUtil::... (the main
bundle's "AppLocalize"), either written out or through a file's own wrapper: a function
whose body is `return ZK...::localizedStringForKeyWithDefault(p, q);` for parameters
p and q, such as `std::string appText(const char* english)`. The key may be a string
literal (adjacent literals joined), a constant of the same file or of any header
(`constexpr const char* kName = "...";`), or, inside a wrapper call, either of those.
Keys the code computes (`item.title`) are not listed; a data table of texts marks its
entries with TOV_TEXT("...") / TOV_APP_TEXT("...") (frame/ZKLocalizedText.h), which
this script reads as lookups. The platform's own texts are looked up with
tov::SystemText::localized / formatted (platform/foundation/SystemText.h), in platform/
too, and belong to the platform's table, "Platform" (resources/Platform.bundle).

Usage: extract_texts.py SOURCE_DIR [--json]
Prints one line per key: TABLE<TAB>KEY<TAB>DEFAULT<TAB>FILE:LINE (the first place),
with the key and default escaped as in a .strings file. TABLE is "Localizable",
"AppLocalize" or "Platform". With --dynamic, also lists the lookups whose key is computed, as
"dynamic<TAB>TABLE<TAB>EXPRESSION<TAB>FILE:LINE", so a reviewer can see what is unchecked.
"""

import json
import os
import re
import sys

TABLES = {"ZKLocalizeEoesUtil": "Localizable", "ZKAppLocalizeEoesUtil": "AppLocalize"}
MARKERS = {"TOV_TEXT": "Localizable", "TOV_APP_TEXT": "AppLocalize"}
# Only app code looks the app's texts up; platform/ has none of them (its own texts are
# read from it apart, below) and tests pass made-up keys on purpose.
SKIP_DIRS = {".git", "platform", "tests", "bench", "resources", "scripts", "docs", "cmake"}
# The platform's own texts: a call whose first argument is the English text.
PLATFORM_TABLE = "Platform"
PLATFORM_LOOKUP = re.compile(r'\bSystemText::(?:localized|formatted)\s*\(')

STRING = r'"(?:[^"\\\n]|\\.)*"'
LITERALS = re.compile(r'(?:u8)?(' + STRING + r')(?:\s*(?:u8)?(' + STRING + r'))*')
CONSTANT = re.compile(
    r'\b(?:static\s+)?(?:inline\s+)?(?:constexpr|const)\s+'
    r'(?:const\s+)?(?:char\s*\*|char\s*const\s*\*|std::string_view|std::string|auto|char)\s*(?:const\s+)?'
    r'(k\w+)\s*(?:\[\s*\])?\s*(?:=\s*|\{\s*)((?:(?:u8)?' + STRING + r'\s*)+)[;}]')
CALL_TAIL = r'\s*\('


def unescape_cpp(body):
    """The text of a C++ string literal body; the escapes that occur in texts."""
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            simple = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "'": "'", "0": "\0"}
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            if n == "u":
                out.append(chr(int(body[i + 2:i + 6], 16)))
                i += 6
                continue
            if n == "U":
                out.append(chr(int(body[i + 2:i + 10], 16)))
                i += 10
                continue
            if n == "x":
                j = i + 2
                while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(chr(int(body[i + 2:j], 16)))
                i = j
                continue
        out.append(c)
        i += 1
    return "".join(out)


def join_literals(text):
    """The value of one or more adjacent string literals."""
    parts = re.findall(STRING, text)
    raw = "".join(unescape_cpp(p[1:-1]) for p in parts)
    # Literal bytes in the source are UTF-8 already; \x escapes build bytes too.
    try:
        return raw.encode("latin-1").decode("utf-8") if any(0x80 <= ord(ch) <= 0xFF for ch in raw) else raw
    except (UnicodeEncodeError, UnicodeDecodeError):
        return raw


def escape_strings(text):
    return (text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
            .replace("\r", "\\r"))


COMMENT_OR_LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)


def strip_comments(source):
    """Blanks comments (keeping line numbers and string literals intact)."""
    def blank(m):
        text = m.group(0)
        if text.startswith(("//", "/*")):
            return "".join(ch if ch == "\n" else " " for ch in text)
        return text
    return COMMENT_OR_LITERAL.sub(blank, source)


def split_arguments(source, start):
    """The top-level arguments of the call whose "(" is at start, and the end index."""
    depth = 0
    args = []
    current = start + 1
    i = start
    n = len(source)
    while i < n:
        c = source[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(source[current:i].strip())
                return args, i
        elif c == "," and depth == 1:
            args.append(source[current:i].strip())
            current = i + 1
        i += 1
    return args, n


def platform_files(root):
    """The platform's sources (its tests left out), which only the platform's texts are read from."""
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, "platform")):
        dirnames[:] = sorted(d for d in dirnames if d not in ("tests", "testing"))
        for name in sorted(filenames):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(dirpath, name)


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        top = rel.split(os.sep)[0]
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not d.startswith("build") and not d.startswith("."))
        if rel != "." and (top in SKIP_DIRS or top.startswith("build")):
            continue
        for name in sorted(filenames):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(dirpath, name)


class Extractor:
    def __init__(self, root):
        self.root = root
        self.files = {}
        for path in source_files(root):
            with open(path, encoding="utf-8", errors="replace") as f:
                self.files[os.path.relpath(path, root)] = strip_comments(f.read())
        self.header_constants = {}
        for rel, text in self.files.items():
            if rel.endswith(".h"):
                for m in CONSTANT.finditer(text):
                    self.header_constants.setdefault(m.group(1), join_literals(m.group(2)))
        self.platform = {}
        for path in platform_files(root):
            with open(path, encoding="utf-8", errors="replace") as f:
                self.platform[os.path.relpath(path, root)] = strip_comments(f.read())
        self.keys = {}
        self.dynamic = []

    def value_of(self, expression, constants):
        expression = expression.strip()
        if re.fullmatch(r'(?:(?:u8)?' + STRING + r'\s*)+', expression):
            return join_literals(expression)
        bare = re.sub(r'^(?:\w+::)+', "", expression)
        if bare in constants:
            return constants[bare]
        if bare in self.header_constants:
            return self.header_constants[bare]
        return None

    def add(self, table, key, default, rel, line):
        entry = self.keys.setdefault((table, key), {"defaults": set(), "where": f"{rel}:{line}"})
        entry["defaults"].add(default if default is not None else key)

    # A function definition: a return type, a (qualified) name, simple parameters (a
    # pointer-to-member parameter is allowed), a body.
    FUNCTION = re.compile(r'(?<![\w:])(?!(?:else|return|new|case)\b)[\w:<>]+[\s*&]+((?:\w+::)*)(?!(?:if|for|while|switch|catch)\b)(\w+)\s*'
                          r'\(((?:[^()]|\([^()]*\)\s*\([^()]*\))*)\)\s*(?:const\s*)?(?:override\s*)?\{')

    def functions(self, text):
        """(class, name, parameter names, body start, body end) of each function returning text."""
        for m in self.FUNCTION.finditer(text):
            params = [p.strip() for p in re.sub(r"\([^()]*\)", "", m.group(3)).split(",") if p.strip()]
            names = []
            for p in params:
                found = re.findall(r"(\w+)\s*(?:=.*)?$", p)
                names.append(found[0] if found else "")
            _, end = split_arguments(text, m.end() - 1)
            yield m.group(1).rstrip(":").split("::")[-1], m.group(2), names, m.end(), end

    def lookup_calls(self, text, wrappers):
        """(table, key argument, default argument, index) of every lookup in text."""
        for m in re.finditer(r'\b(ZKLocalizeEoesUtil|ZKAppLocalizeEoesUtil)::localizedStringForKeyWithDefault' + CALL_TAIL, text):
            if re.search(r'std::string\s+$', text[max(0, m.start() - 20):m.start()]):
                continue  # the declaration or definition
            args, _ = split_arguments(text, m.end() - 1)
            if len(args) == 2:
                yield TABLES[m.group(1)], args[0], args[1], m.start()
        for (name, arity), (table, key_index, default_index) in wrappers.items():
            for m in re.finditer(r'(?<![\w.>])(?:\w+::)?' + re.escape(name) + CALL_TAIL, text):
                if re.search(r'(?:std::string|auto)\s+(?:\w+::)*$', text[max(0, m.start() - 60):m.start()]):
                    continue
                args, _ = split_arguments(text, m.end() - 1)
                if len(args) != arity or any(re.fullmatch(r'(?:const\s+)?[\w:<>]+[\s*&]+\w+', a) for a in args):
                    continue  # a declaration
                default = args[default_index] if default_index is not None else args[key_index]
                yield table, args[key_index], default, m.start()
        for marker, table in MARKERS.items():
            for m in re.finditer(r'\b' + marker + CALL_TAIL, text):
                args, _ = split_arguments(text, m.end() - 1)
                if args:
                    yield table, args[0], args[0], m.start()

    def wrappers_of(self, rel, text, inherited):
        """The functions of text that pass a parameter on as a lookup's key, found until
        none is left: (name, arity) -> (table, key parameter, default parameter or None).
        A member function (Class::name) also serves the other files of its class."""
        wrappers = dict(inherited)
        spans = []
        members = {}
        changed = True
        while changed:
            changed = False
            for cls, name, params, start, end in self.functions(text):
                if (name, len(params)) in wrappers:
                    continue
                body = text[start:end]
                for table, key, default, _ in self.lookup_calls(body, wrappers):
                    if key in params:
                        wrappers[(name, len(params))] = (table, params.index(key),
                                                         params.index(default) if default in params else None)
                        spans.append((start, end))
                        if cls:
                            members[(cls, name, len(params))] = wrappers[(name, len(params))]
                        changed = True
                        break
        for cls, name, params, start, end in self.functions(text):
            if any(key in params for _, key, _, _ in self.lookup_calls(text[start:end], wrappers)):
                spans.append((start, end))
        return wrappers, spans, members

    def classes_of(self, base):
        """The classes whose code a file named base holds (Class.cpp, ClassParts.cpp), and
        their base classes, whose member wrappers it may call."""
        found = [cls for cls in self.bases if base.startswith(cls)]
        result = []
        while found:
            cls = found.pop()
            if cls not in result:
                result.append(cls)
                found.extend(self.bases.get(cls, []))
        return result

    def scan(self):
        self.bases = {}
        for text in self.files.values():
            for m in re.finditer(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{', text):
                self.bases.setdefault(m.group(1), []).extend(re.findall(r'(?:public|protected|private)\s+(?:virtual\s+)?(?:\w+::)*(\w+)', m.group(2)))

        # Member wrappers first, so that every file of a class (Class.cpp, ClassParts.cpp)
        # knows them.
        class_wrappers = {}
        for rel, text in self.files.items():
            if "localizedStringForKeyWithDefault" not in text:
                continue
            _, _, members = self.wrappers_of(rel, text, {})
            for (cls, name, arity), value in members.items():
                class_wrappers.setdefault(cls, {})[(name, arity)] = value
        for rel, text in self.files.items():
            constants = {m.group(1): join_literals(m.group(2)) for m in CONSTANT.finditer(text)}
            base = os.path.splitext(os.path.basename(rel))[0]
            inherited = {}
            for cls in self.classes_of(base):
                inherited.update(class_wrappers.get(cls, {}))
            if ("localizedStringForKeyWithDefault" not in text and not any(m in text for m in MARKERS)
                    and not any(name + "(" in text for name, _ in inherited)):
                continue
            wrappers, spans, _ = self.wrappers_of(rel, text, inherited)
            for table, key, default, index in self.lookup_calls(text, wrappers):
                if any(s <= index < e for s, e in spans):
                    # Inside a wrapper: a parameter key is the wrapper's, any other is real.
                    if self.value_of(key, constants) is None:
                        continue
                self.record(table, key, default, constants, rel, text.count("\n", 0, index) + 1)

    def scan_platform_texts(self):
        """The SystemText lookups of the platform and of the app."""
        for rel, text in list(self.platform.items()) + list(self.files.items()):
            if "SystemText::" not in text:
                continue
            constants = {m.group(1): join_literals(m.group(2)) for m in CONSTANT.finditer(text)}
            for m in PLATFORM_LOOKUP.finditer(text):
                if re.search(r'std::string\s+$', text[max(0, m.start() - 20):m.start()]):
                    continue  # the definition
                args, _ = split_arguments(text, m.end() - 1)
                if args:
                    self.record(PLATFORM_TABLE, args[0], args[0], constants, rel, text.count("\n", 0, m.start()) + 1)

    def record(self, table, key_expression, default_expression, constants, rel, line):
        key = self.value_of(key_expression, constants)
        if key is None:
            self.dynamic.append((table, key_expression, f"{rel}:{line}"))
            return
        default = self.value_of(default_expression, constants)
        self.add(table, key, default if default is not None else key, rel, line)


def extract(root):
    extractor = Extractor(root)
    extractor.scan()
    extractor.scan_platform_texts()
    return extractor


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    extractor = extract(args[0])
    if "--json" in sys.argv:
        json.dump([{"table": t, "key": k, "defaults": sorted(v["defaults"]), "where": v["where"]}
                   for (t, k), v in sorted(extractor.keys.items())], sys.stdout, ensure_ascii=False, indent=1)
        print()
        return
    for (table, key), value in sorted(extractor.keys.items()):
        for default in sorted(value["defaults"]):
            print(f"{table}\t{escape_strings(key)}\t{escape_strings(default)}\t{value['where']}")
    if "--dynamic" in sys.argv:
        for table, expression, where in extractor.dynamic:
            print(f"dynamic\t{table}\t{expression}\t{where}")


if __name__ == "__main__":
    main()
