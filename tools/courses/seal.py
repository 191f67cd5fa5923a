# Writes a course file's "hash": the one the game checks it against (app/course_file.cpp,
# course_hash): FNV-1a 64 over the content without "hash", keys sorted, no spaces.
#   python3 tools/courses/seal.py courses/runway_hop.skyrun-course ...
import json
import sys


def course_hash(doc):
    content = {k: v for k, v in doc.items() if k != "hash"}
    text = json.dumps(content, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    h = 1469598103934665603
    for b in text.encode("utf-8"):
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        doc["hash"] = course_hash(doc)
        with open(path, "w", encoding="utf-8") as f:
            f.write(json.dumps(doc, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
