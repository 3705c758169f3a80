#!/usr/bin/env python3
"""Checks that every text the app looks up has its translation in every language.

Reads the keys the code looks up with a literal key (extract_texts.py) and those of
resources/i18n/computed.txt, the English tables, the language list of
resources/i18n/KEYS.md and the language-neutral lists resources/i18n/neutral/<lang>.txt,
and asks the app's own parser and checked formatter (tovanique-strings-check) about each
table. Fails, one line per fault naming language, table and key, when

- a looked-up text is missing from English (unless its caller passes another English
  default: then English must leave it out, so that default shows) or from a language;
- a translation does not accept its English text's arguments;
- a translation equals the English text and is not on the language's neutral list (or
  a neutral entry is not what the translation says);
- a table does not parse, or a language folder of the list is absent;
- a lookup computes its key in a file that computed.txt does not cover, or a
  computed.txt text is no longer in its file.

Usage: check_texts.py SOURCE_DIR TOOL [--lang L]... [--list]
"""

import os
import re
import subprocess
import sys

# No bytecode cache next to the scripts in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extract_texts  # noqa: E402

TABLE_PATHS = {
    "AppLocalize": lambda lang: os.path.join("resources", f"{lang}.lproj", "AppLocalize.strings"),
    "Localizable": lambda lang: os.path.join("resources", "Localize.bundle", f"{lang}.lproj", "Localizable.strings"),
    "Platform": lambda lang: os.path.join("resources", "Platform.bundle", f"{lang}.lproj", "Localizable.strings"),
}
TABLE_NAMES = "(" + "|".join(TABLE_PATHS) + ")"
QUOTED = r'"((?:[^"\\\n]|\\.)*)"'


def unescape_strings(text):
    return extract_texts.unescape_cpp(text)


def required_languages(root):
    with open(os.path.join(root, "resources", "i18n", "KEYS.md"), encoding="utf-8") as f:
        m = re.search(r"<!--\s*check languages:\s*([^>]*?)\s*-->", f.read())
    if not m:
        sys.exit("check-texts: resources/i18n/KEYS.md has no '<!-- check languages: ... -->' line")
    return m.group(1).split()


def read_listing(path, faults, pattern, what):
    """The matches of pattern, one per non-comment line; a line that does not match is a fault."""
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            m = re.fullmatch(pattern, line.strip())
            if not m:
                faults.append(f"{what}:{number}: cannot read {line.strip()!r}")
                continue
            entries.append(m.groups())
    return entries


def english_keys(root, table, faults):
    """The keys of an English table, in the table's own escapes undone."""
    path = os.path.join(root, TABLE_PATHS[table]("en"))
    if not os.path.exists(path):
        faults.append(f"en {table}: {TABLE_PATHS[table]('en')} is missing")
        return []
    with open(path, encoding="utf-8") as f:
        text = extract_texts.strip_comments(f.read())
    return [unescape_strings(k) for k in re.findall(r'^\s*' + QUOTED, text, re.M)]


def escape_line(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def unescape_line(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def ask(tool, path, requests):
    """{key: (status, text, message)} for (key, english) requests, or an error string."""
    lines = "".join(f"{escape_line(k)}\t{escape_line(e)}\n" for k, e in requests)
    run = subprocess.run([tool, path], input=lines, capture_output=True, text=True)
    out = run.stdout.splitlines()
    if run.returncode == 2 and out and out[0].startswith("unparsable\t"):
        return unescape_line(out[0].split("\t", 1)[1])
    if run.returncode != 0 or len(out) != len(requests):
        return f"the table check tool failed ({run.returncode}): {run.stderr.strip()}"
    answers = {}
    for (key, _), line in zip(requests, out):
        parts = [unescape_line(p) for p in line.split("\t")]
        answers[key] = (parts[0], parts[1] if len(parts) > 1 else None, parts[2] if len(parts) > 2 else None)
    return answers


def main():
    argv = sys.argv[1:]
    languages = []
    while "--lang" in argv:
        i = argv.index("--lang")
        languages.append(argv[i + 1])
        del argv[i:i + 2]
    listing = "--list" in argv
    argv = [a for a in argv if a != "--list"]
    if len(argv) != 2:
        sys.exit(__doc__)
    root, tool = os.path.abspath(argv[0]), argv[1]
    faults = []

    extractor = extract_texts.extract(root)
    computed = read_listing(os.path.join(root, "resources", "i18n", "computed.txt"), faults,
                            TABLE_NAMES + r'\s+(\S+)\s+' + QUOTED, "resources/i18n/computed.txt")
    covered = set()
    for table, rel, key in computed:
        text = unescape_strings(key)
        source = extractor.files.get(rel)
        if source is None or f'"{key}"' not in source:
            faults.append(f'en {table} "{key}": resources/i18n/computed.txt lists it, but {rel} no longer holds it')
        covered.add(rel)
        extractor.add(table, text, text, rel, 0)
    for table, expression, where in extractor.dynamic:
        if where.split(":")[0] not in covered:
            faults.append(f"{where}: {table} lookup with the computed key {expression}: "
                          "list its texts in resources/i18n/computed.txt")

    if listing:
        for (table, key), value in sorted(extractor.keys.items()):
            for default in sorted(value["defaults"]):
                print(f"{table}\t{extract_texts.escape_strings(key)}\t{extract_texts.escape_strings(default)}\t{value['where']}")
        return 0

    # English: each looked-up key is its own text, except where the caller's default differs.
    english = {}
    for table in TABLE_PATHS:
        listed = english_keys(root, table, faults)
        english[table] = {}
        for key in listed:
            english[table][key] = key
        for (t, key), value in sorted(extractor.keys.items()):
            if t != table:
                continue
            differs = value["defaults"] != {key}
            if differs and key in english[table]:
                faults.append(f'en {table} "{key}": its caller shows "{sorted(value["defaults"])[0]}" in English; '
                              f'the English table must leave it out ({value["where"]})')
            elif not differs and key not in english[table]:
                faults.append(f'en {table} "{key}": looked up at {value["where"]} but missing from English')
                english[table][key] = key
            if differs:
                english[table][key] = sorted(d for d in value["defaults"] if d != key)[0]
        answers = ask(tool, os.path.join(root, TABLE_PATHS[table]("en")), [(k, k) for k in english[table]])
        if isinstance(answers, str):
            faults.append(f"en {table}: does not parse: {answers}")
        else:
            for key, (status, _, message) in answers.items():
                if status == "format":
                    faults.append(f'en {table} "{key}": {message}')

    required = required_languages(root)
    checked = languages or [lang for lang in required if lang != "en"]
    for lang in checked:
        neutral_path = os.path.join(root, "resources", "i18n", "neutral", f"{lang}.txt")
        neutral = {(t, unescape_strings(k)) for t, k in read_listing(
            neutral_path, faults, TABLE_NAMES + r'\s+' + QUOTED, f"resources/i18n/neutral/{lang}.txt")}
        for table in TABLE_PATHS:
            path = os.path.join(root, TABLE_PATHS[table](lang))
            if not os.path.exists(path):
                faults.append(f"{lang} {table}: {TABLE_PATHS[table](lang)} is missing")
                continue
            answers = ask(tool, path, sorted(english[table].items()))
            if isinstance(answers, str):
                faults.append(f"{lang} {table}: does not parse: {answers}")
                continue
            for key, (status, text, message) in sorted(answers.items()):
                english_text = english[table][key]
                if status == "missing":
                    faults.append(f'{lang} {table} "{key}": missing')
                elif status == "format":
                    faults.append(f'{lang} {table} "{key}": does not accept the arguments of "{english_text}": {message}')
                elif (text == english_text or text == key) and (table, key) not in neutral:
                    faults.append(f'{lang} {table} "{key}": the translation is the English text, and the text is not '
                                  f"on resources/i18n/neutral/{lang}.txt")
                elif text != english_text and text != key and (table, key) in neutral:
                    faults.append(f'{lang} {table} "{key}": on resources/i18n/neutral/{lang}.txt, but translated as "{text}"')
        for table, key in sorted(neutral):
            if key not in english.get(table, {}):
                faults.append(f'{lang} {table} "{key}": on resources/i18n/neutral/{lang}.txt, but no text the app looks up')

    for lang in required:
        for table in TABLE_PATHS:
            if lang not in checked and lang != "en" and not os.path.exists(os.path.join(root, TABLE_PATHS[table](lang))):
                faults.append(f"{lang} {table}: {TABLE_PATHS[table](lang)} is missing")

    for fault in faults:
        print(fault)
    if faults:
        print(f"check-texts: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"check-texts: {sum(len(v) for v in english.values())} texts in {len(checked)} language(s) besides English: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
