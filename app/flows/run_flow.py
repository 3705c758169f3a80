#!/usr/bin/env python3
"""Runs one flow script through the shipped app, as a user on a new device would.

The device is a fresh folder with the flows' media imported into its photo library;
the app runs headless under the script with every screen audited, in the default
device settings (phone, ads on) unless a language or the tablet is asked for. The
run passes when the app exits with status 0 with no sanitizer or crash report, or
when everything that went wrong is a known failure (known-failures.txt).

With --stops, the flow instead runs once for each of its stop points, the app
quitting right after the step before it: the lines "#: stop-here" the flow marks
(where work is running: an export, an extraction) and a sample spread evenly over
its steps, the same on every run (--stops=all ends it after every step instead,
too slow for the test command). Each such run must end with status 0 and leave no
half-written output, not even a hidden staged one (audit findings there are the
full run's).

A flow's own lines starting "#:" set it up:
    #: import FILE...      media to import (default: every video and photo)
    #: open FILE...        files another app hands in after launch
    #: device KEY=VALUE... device settings the flow needs beyond the defaults
    #: stop-here           a stop point for --stops
"""

import argparse
import fnmatch
import os
import re
import shutil
import signal
import subprocess
import sys
import time

MEDIA_KINDS = (".mp4", ".mov", ".jpg", ".png")
# Longer than any flow takes on a loaded two-core machine; a hung app is killed.
TIME_LIMIT_SECONDS = 420
SANITIZER_MARKERS = ("AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "UndefinedBehaviorSanitizer",
                     "runtime error:", "terminate called", "Assertion", "assertion failed",
                     "worker tasks still running")
# Besides the marked stop points, --stops ends the app after this many steps spread
# evenly over the flow: enough to end it on most kinds of screen, few enough that
# every flow's stops fit the test command's time.
SAMPLED_STOPS = 3
# What an output being written is called until it is complete.
STAGED_PREFIX = ".tovstage-"


def read_flow(path):
    imports, opens, stops, settings = None, [], [], []
    steps = 0
    with open(path, encoding="utf-8") as flow:
        for line in flow:
            text = line.strip()
            if text.startswith("#:"):
                words = text[2:].split()
                if not words:
                    continue
                if words[0] == "import":
                    imports = words[1:]
                elif words[0] == "open":
                    opens = words[1:]
                elif words[0] == "device":
                    settings += words[1:]
                elif words[0] == "stop-here":
                    stops.append(steps)
                else:
                    sys.exit(f"{path}: unknown set-up line: {text}")
            elif text and not text.startswith("#"):
                steps += 1
    return imports, opens, [s for s in stops if s > 0], steps, settings


def read_known(path):
    """Lines "RUN | PATTERN | WHY": RUN a glob over flow/language/idiom, PATTERN a
    regular expression over one problem line."""
    known = []
    if not path or not os.path.exists(path):
        return known
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            parts = [p.strip() for p in text.split(" | ")]
            if len(parts) != 3:
                sys.exit(f"{path}:{number}: expected RUN | PATTERN | WHY")
            known.append({"run": parts[0], "pattern": re.compile(parts[1]), "why": parts[2], "line": number})
    return known


def stop_points(marked, step_count, every):
    """The steps after which --stops ends the app, each before the flow's last (that
    end is the full run's)."""
    if every:
        return list(range(1, step_count))
    sampled = {step_count * k // (SAMPLED_STOPS + 1) for k in range(1, SAMPLED_STOPS + 1)}
    return sorted(s for s in set(marked) | sampled if 0 < s < step_count)


def staged_leftovers(folder):
    found = []
    for root, folders, files in os.walk(folder):
        found += [os.path.join(root, n) for n in folders + files if n.startswith(STAGED_PREFIX)]
    return found


def run_app(app, arguments, work, log_name):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("TOVANIQUE_", "LC_", "LANG"))}
    env["LC_ALL"] = "C"
    out_path = os.path.join(work, log_name + ".out")
    err_path = os.path.join(work, log_name + ".err")
    start = time.monotonic()
    with open(out_path, "w") as out, open(err_path, "w") as err:
        try:
            process = subprocess.run([app] + arguments, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=err, timeout=TIME_LIMIT_SECONDS)
            status = process.returncode
        except subprocess.TimeoutExpired:
            status = None
    seconds = time.monotonic() - start
    with open(out_path, encoding="utf-8", errors="replace") as f:
        out_text = f.read()
    with open(err_path, encoding="utf-8", errors="replace") as f:
        err_text = f.read()
    return status, out_text, err_text, seconds


def problems_of(status, out_text, err_text):
    """Each thing that went wrong, one line each."""
    problems = []
    for line in err_text.splitlines():
        if line.startswith("audit: "):
            problems.append(line)
        elif line.startswith("tovanique: the drive stopped at line"):
            problems.append("step: " + line[len("tovanique: "):])
    for marker in SANITIZER_MARKERS:
        for line in err_text.splitlines():
            if marker in line:
                problems.append("report: " + line.strip())
                break
    explained = any(p.startswith(("audit: ", "step: ")) for p in problems)
    if status is None:
        problems.append(f"exit: the app did not finish within {TIME_LIMIT_SECONDS} s")
    elif status < 0:
        problems.append(f"exit: killed by signal {-status} ({signal.Signals(-status).name})")
    elif status != 0 and not (status == 1 and explained):
        problems.append(f"exit: status {status}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--flow", required=True)
    parser.add_argument("--media", required=True)
    parser.add_argument("--work", required=True, help="a folder for the run (emptied first)")
    parser.add_argument("--language", default="en")
    parser.add_argument("--idiom", default="phone", choices=("phone", "tablet"))
    parser.add_argument("--known", help="the known-failures table")
    parser.add_argument("--stops", nargs="?", const="sample", choices=("sample", "all"),
                        help="run to each stop point instead (all: after every step)")
    parser.add_argument("--screens", help="photograph every audited screen into this folder")
    args = parser.parse_args()
    args.media = os.path.abspath(args.media)

    name = os.path.splitext(os.path.basename(args.flow))[0]
    run_name = f"{name}/{args.language}/{args.idiom}"
    imports, opens, stops, step_count, settings = read_flow(args.flow)
    if imports is None:
        imports = sorted(f for f in os.listdir(args.media) if f.endswith(MEDIA_KINDS))
    known = [k for k in read_known(args.known) if fnmatch.fnmatchcase(run_name, k["run"])]

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    if args.stops:
        runs = [(f"stop-{n}", n) for n in stop_points(stops, step_count, args.stops == "all")]
    else:
        runs = [("run", 0)]
    failed = False
    for label, stop in runs:
        work = os.path.join(args.work, label)
        os.makedirs(work)
        device = os.path.join(work, "device")
        media = [os.path.join(args.media, f) for f in imports]
        if media:
            status, _, err, _ = run_app(args.app, ["--home", device, "--import"] + media, work, "import")
            if status != 0:
                print(f"{run_name}: importing the media failed:\n{err}")
                return 1
        arguments = ["--home", device, "--drive", os.path.abspath(args.flow), "--audit"]
        if args.language != "en":
            arguments += ["--device", f"languages={args.language}"]
        if args.idiom != "phone":
            arguments += ["--device", f"idiom={args.idiom}"]
        for setting in settings:
            arguments += ["--device", setting]
        if args.screens:
            arguments += ["--screens", os.path.abspath(args.screens)]
        if stop:
            arguments += ["--stop-at", str(stop)]
        if opens:
            arguments += ["--open"] + [os.path.join(args.media, f) for f in opens]
        status, out, err, seconds = run_app(args.app, arguments, work, "drive")
        audits = len(re.findall(r"^line \d+: audit of the new screen", out, re.M))
        problems = problems_of(status, out, err)
        if stop:
            # The full run answers for what the screens look like; here only the end counts.
            problems = [p for p in problems if not p.startswith("audit: ")]
        problems += [f"leftover: a half-written output was left behind: {os.path.relpath(p, work)}"
                     for p in staged_leftovers(device)]
        used = set()
        new = []
        for problem in problems:
            match = next((k for k in known if k["pattern"].search(problem)), None)
            if match:
                used.add(match["line"])
                print(f"known   {problem}\n        ({match['why']})")
            else:
                new.append(problem)
                print(f"FAILED  {problem}")
        what = f"stopped after step {stop}" if stop else f"{step_count} steps"
        print(f"{run_name} ({label}): {what}, {audits} screens audited, exit {status}, {seconds:.1f} s")
        if new:
            failed = True
            print(f"  app output: {work}/drive.out and drive.err")
        if not stop:
            # An entry named for this flow must still happen; one for many flows
            # (a glob in the flow's name) need not happen in each.
            for k in known:
                if k["line"] not in used and not any(c in k["run"].split("/")[0] for c in "*?["):
                    failed = True
                    print(f"FIXED?  known failure line {k['line']} ({k['why']}) no longer happens: remove it")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
