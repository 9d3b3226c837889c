# A generator whose checked-in output went stale, and one file it writes that
# nobody checked in (the content check's own test).
import json
import os

for name, value in (("sample", 2), ("new", 1)):
    with open(os.path.join("assets", name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"value": value}, f)
