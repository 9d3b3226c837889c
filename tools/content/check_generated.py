#!/usr/bin/env python3
"""Regenerates the content with every tools/content/make_*.py into a
temporary copy of assets/ and fails, naming each file, when what the
scripts write differs from what is checked in: generated content never
drifts from its scripts. The scripts others read run first, side by side,
then all the rest side by side (each writes files of its own).

    python3 tools/content/check_generated.py [repository root]
"""
import filecmp
from concurrent.futures import ThreadPoolExecutor
import os
import shutil
import subprocess
import sys
import tempfile

# Scripts whose output others read run first (levels read the bike templates).
FIRST = ["make_models.py", "make_services.py", "make_tracks.py"]


def snapshot(root):
    files = {}
    for base, _, names in os.walk(root):
        for name in names:
            path = os.path.join(base, name)
            files[os.path.relpath(path, root)] = os.stat(path).st_mtime_ns
    return files


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    tools = os.path.join(repo, "tools", "content")
    scripts = sorted(n for n in os.listdir(tools) if n.startswith("make_") and n.endswith(".py"))
    scripts = [n for n in FIRST if n in scripts] + [n for n in scripts if n not in FIRST]
    problems = []
    with tempfile.TemporaryDirectory(prefix="kelvane-content-") as work:
        assets = os.path.join(work, "assets")
        shutil.copytree(os.path.join(repo, "assets"), assets)
        before = snapshot(assets)

        def run(script):
            return script, subprocess.run([sys.executable, os.path.join(tools, script)], cwd=work,
                                          capture_output=True, text=True)

        first = [n for n in scripts if n in FIRST]
        for stage in (first, [n for n in scripts if n not in FIRST]):
            with ThreadPoolExecutor(max(1, len(stage))) as pool:
                for script, done in pool.map(run, stage):
                    if done.returncode != 0:
                        problems.append("tools/content/%s failed (exit %d):\n%s" % (script, done.returncode,
                                                                                   done.stderr.strip()))
        written = {f for f, t in snapshot(assets).items() if before.get(f) != t}
        for rel in sorted(written):
            shown = os.path.join("assets", rel)
            checked_in = os.path.join(repo, "assets", rel)
            if not os.path.exists(checked_in):
                problems.append("%s: written by the scripts but not checked in" % shown)
            elif not filecmp.cmp(checked_in, os.path.join(assets, rel), shallow=False):
                problems.append("%s: differs from what the scripts write (edit the script and regenerate)" % shown)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    print("%d scripts, %d files written, all as checked in" % (len(scripts), len(written)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
