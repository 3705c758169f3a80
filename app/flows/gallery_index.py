#!/usr/bin/env python3
"""Writes the screen gallery's index page: for each flow, each language and idiom's
screens in the order the flow reached them, named by screen, script line and what
the audit found there.

    gallery_index.py GALLERY_FOLDER FLOWS_FOLDER

The gallery folder holds one folder per LANGUAGE-IDIOM with one folder per flow, in
which the app's --screens option left NNN-Screen.png files and screens.tsv, and
scripts/screen-gallery.sh left run.txt (the flow's report) and status.
"""

import html
import os
import re
import sys


def flow_title(flows_folder, flow):
    """The flow script's first comment line, which says what the flow does."""
    path = os.path.join(flows_folder, flow + ".txt")
    try:
        with open(path, encoding="utf-8") as script:
            lines = []
            for line in script:
                if not line.startswith("#") or line.startswith("#:"):
                    break
                lines.append(line[1:].strip())
            return " ".join(lines)
    except OSError:
        return ""


def read_screens(folder):
    screens = []
    index = os.path.join(folder, "screens.tsv")
    if not os.path.exists(index):
        return screens
    with open(index, encoding="utf-8") as table:
        for row in table:
            parts = row.rstrip("\n").split("\t")
            if len(parts) == 5:
                screens.append({"number": parts[0], "line": parts[1], "screen": parts[2], "findings": int(parts[3]),
                                "file": parts[4]})
    return screens


def findings_by_line(folder):
    """The audit's findings from the flow's report, by script line."""
    found = {}
    report = os.path.join(folder, "run.txt")
    if not os.path.exists(report):
        return found
    with open(report, encoding="utf-8", errors="replace") as text:
        for line in text:
            match = re.search(r"audit: line (\d+): (.*)", line)
            if match:
                found.setdefault(match.group(1), []).append(match.group(2))
    return found


def main():
    gallery, flows_folder = sys.argv[1], sys.argv[2]
    variants = sorted(d for d in os.listdir(gallery) if os.path.isdir(os.path.join(gallery, d)) and not d.startswith("."))
    # English first, phone before tablet.
    variants.sort(key=lambda v: (v.split("-")[0] != "en", v))
    flows = sorted({f for v in variants for f in os.listdir(os.path.join(gallery, v))
                    if os.path.isdir(os.path.join(gallery, v, f))})
    total = 0
    body = []
    for flow in flows:
        body.append(f'<h2 id="{html.escape(flow)}">{html.escape(flow)}</h2>')
        title = flow_title(flows_folder, flow)
        if title:
            body.append(f"<p>{html.escape(title)}</p>")
        for variant in variants:
            folder = os.path.join(gallery, variant, flow)
            if not os.path.isdir(folder):
                continue
            status_path = os.path.join(folder, "status")
            status = open(status_path).read().strip() if os.path.exists(status_path) else "not run"
            screens = read_screens(folder)
            found = findings_by_line(folder)
            total += len(screens)
            report = f"{variant}/{flow}/run.txt"
            body.append(f'<h3>{html.escape(variant)}: {len(screens)} screens, '
                        f'<a href="{html.escape(report)}" class="{status}">{status}</a></h3>')
            body.append('<div class="row">')
            for screen in screens:
                image = f"{variant}/{flow}/{screen['file']}"
                notes = "".join(f"<li>{html.escape(f)}</li>" for f in found.get(screen["line"], []))
                body.append('<figure><a href="{0}"><img src="{0}" loading="lazy"></a><figcaption>{1} {2}<br>'
                            'line {3}{4}{5}</figcaption></figure>'.format(
                                html.escape(image), html.escape(screen["number"]), html.escape(screen["screen"]),
                                html.escape(screen["line"]),
                                f', <b>{screen["findings"]} finding(s)</b>' if screen["findings"] else "",
                                f"<ul>{notes}</ul>" if notes else ""))
            body.append("</div>")
    contents = "".join(f'<a href="#{html.escape(f)}">{html.escape(f)}</a> ' for f in flows)
    page = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tovanique screens</title>
<style>
body {{ font-family: sans-serif; margin: 1em; }}
.row {{ display: flex; flex-wrap: wrap; gap: 12px; }}
figure {{ margin: 0; width: 200px; font-size: 12px; }}
img {{ width: 200px; border: 1px solid #ccc; }}
.failed {{ color: #c00; }} .passed {{ color: #070; }}
ul {{ padding-left: 1em; color: #c00; }}
</style></head><body>
<h1>Tovanique: every screen the flows reach</h1>
<p>{total} screens in {len(flows)} flows; variants: {html.escape(", ".join(variants))}.</p>
<p>{contents}</p>
{"".join(body)}
</body></html>
"""
    with open(os.path.join(gallery, "index.html"), "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
