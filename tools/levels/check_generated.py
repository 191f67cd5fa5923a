# Fails when a file the level tool writes differs from what the tool writes now: the
# gameplay scene, the level files, the main menu's settings copy and the route headers.
#   python3 tools/levels/check_generated.py
# The tool runs in a scratch copy of the tree, so the checked-in files are never touched.
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RUNS = [["skeleton.py", "--menu"], ["levels.py"]]
# What the runs read besides the tool itself.
INPUTS = ["scenes/MainMenu.json"]


def main():
    with tempfile.TemporaryDirectory(prefix="skyrun-levels-") as scratch:
        shutil.copytree(os.path.join(ROOT, "tools", "levels"), os.path.join(scratch, "tools", "levels"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(scratch, "scenes", "GamePlay"))
        os.makedirs(os.path.join(scratch, "tests", "levels"))
        for rel in INPUTS:
            shutil.copy(os.path.join(ROOT, rel), os.path.join(scratch, rel))
        tool = os.path.join(scratch, "tools", "levels")
        for run in RUNS:
            done = subprocess.run([sys.executable, "-B", run[0], *run[1:]], cwd=tool, capture_output=True, text=True)
            if done.returncode != 0:
                print(f"{run[0]} failed:\n{done.stdout}{done.stderr}")
                return 1
        stale = []
        written = 0
        for folder in ("scenes", os.path.join("tests", "levels")):
            for dirpath, _, files in os.walk(os.path.join(scratch, folder)):
                for name in files:
                    made = os.path.join(dirpath, name)
                    rel = os.path.relpath(made, scratch)
                    written += 1
                    kept = os.path.join(ROOT, rel)
                    if not os.path.exists(kept) or not filecmp.cmp(made, kept, shallow=False):
                        stale.append(rel)
        if stale:
            print("Not in step with tools/levels (run the tool and commit what it writes):")
            for rel in sorted(stale):
                print("  " + rel)
            return 1
        print(f"{written} generated files in step with tools/levels")
        return 0


if __name__ == "__main__":
    sys.exit(main())
