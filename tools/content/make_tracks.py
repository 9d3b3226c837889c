#!/usr/bin/env python3
"""Writes the race tracks assets/tracks/NAME.json (the format is in docs/tracks.md).

Each track but the meadow loop is drawn from a few numbers: a closed curve
round a centre (a radius that swells and shrinks with a few waves, stretched
into an oval), a straight start, rolling heights and banked bends. The script
walks the curve the way the track builder does, checks that no bend is too
tight and that no two parts of the road come close, and puts the race volumes
(pickups, hurdles, knock-out stretches, the finish) where the road is straight
enough to ride through them on the racing line. Run from the repository root;
prints each track's length and waypoint count (the lap-finish waypoint of its
levels, read by make_levels.py through `waypoint_count`).
"""
import json
import math
import os

START_STRAIGHT = 150  # metres of straight road either side of the start line
MIN_RADIUS = 30       # metres: the tightest bend a track may have
MIN_CLEARANCE = 48    # metres between the centre lines of two parts of the road
WAYPOINT_SPACING = 10

# The meadow loop, drawn by hand.
MEADOW_LOOP = {
    "name": "Meadow Loop", "theme": "meadow", "seed": 20240611, "width": 11, "start": 0, "waypointSpacing": 10,
    "scenery": {"density": 1.0, "margin": 4},
    "points": [
        {"x": 0, "z": 0, "width": 12}, {"x": 0, "z": 70, "width": 12}, {"x": 0, "z": 140, "width": 12},
        {"x": 20, "z": 205, "y": 1, "bank": 3}, {"x": 75, "z": 245, "y": 3, "bank": 5},
        {"x": 150, "z": 258, "y": 6, "bank": 5}, {"x": 225, "z": 240, "y": 8, "bank": 5},
        {"x": 275, "z": 190, "y": 9, "bank": 4}, {"x": 295, "z": 120, "y": 9},
        {"x": 285, "z": 50, "y": 7, "bank": 3}, {"x": 250, "z": 10, "y": 5, "bank": 5},
        {"x": 200, "z": 0, "y": 3.5}, {"x": 145, "z": 0, "y": 2.5, "width": 13},
        {"x": 105, "z": 4, "y": 2, "width": 13, "bank": 7}, {"x": 74, "z": -12, "y": 2, "width": 13, "bank": 8},
        {"x": 70, "z": -40, "y": 2, "width": 13, "bank": 8}, {"x": 98, "z": -62, "y": 2, "width": 13, "bank": 7},
        {"x": 140, "z": -62, "y": 2}, {"x": 190, "z": -60, "y": 2}, {"x": 225, "z": -85, "y": 1.5, "bank": 4},
        {"x": 235, "z": -140, "y": 1}, {"x": 215, "z": -195, "y": 0.5, "bank": 4}, {"x": 160, "z": -220},
        {"x": 80, "z": -225}, {"x": 25, "z": -205, "bank": 4}, {"x": 0, "z": -140, "width": 12},
        {"x": 0, "z": -70, "width": 12},
    ],
    "places": [
        {"kind": "Speed", "at": 40, "offset": -1}, {"kind": "CheckPoint", "at": 280}, {"kind": "Time", "at": 420},
        {"kind": "CheckPointEnd", "at": 490}, {"kind": "CheckPoint", "at": 960}, {"kind": "EnemyJump", "at": 1002},
        {"kind": "JumpCollider", "at": 1010}, {"kind": "TimeJump", "at": 1022, "height": 0.1},
        {"kind": "CheckPointEnd", "at": 1180}, {"kind": "CheckPoint", "at": 1300},
        {"kind": "Time", "at": 1310, "offset": -2.5}, {"kind": "CheckPointEnd", "at": 1460},
        {"kind": "Speed", "at": 1480, "offset": 1}, {"kind": "EnemyJump", "at": 1492},
        {"kind": "JumpCollider", "at": 1500}, {"kind": "SpeedJump", "at": 1512, "height": 0.1},
        {"kind": "CheckPoint", "at": 1540}, {"kind": "CheckPointEnd", "at": 1590},
        {"kind": "End", "at": 0},
    ],
}

# The drawn tracks. radius: metres; waves: (count round the loop, share of the
# radius, phase); stretch: the oval's (across, along the start straight)
# factors; hills: (waves round the loop, metres, phase); step: metres between
# control points.
TRACKS = [
    {"file": "meadow_downs", "name": "Meadow Downs", "theme": "meadow", "seed": 11, "width": 12,
     "radius": 300, "waves": [(2, 0.16, 0.4), (3, 0.1, 1.9), (5, 0.03, 0.3)], "stretch": (1.0, 1.15), "mirror": True,
     "hills": [(1, 6, 0.5), (3, 3, 2.0)], "step": 55, "density": 0.55},
    {"file": "canyon_run", "name": "Canyon Run", "theme": "desert", "seed": 23, "width": 10.5,
     "radius": 290, "waves": [(3, 0.2, 0.2), (6, 0.045, 1.0)], "stretch": (1.0, 1.0), "mirror": True,
     "hills": [(2, 5, 1.2), (5, 1.5, 0.3)], "step": 42, "density": 0.5},
    {"file": "mesa_sprint", "name": "Mesa Sprint", "theme": "desert", "seed": 31, "width": 13,
     "radius": 220, "waves": [(2, 0.1, 1.4)], "stretch": (0.8, 1.7),
     "hills": [(1, 4, 2.2)], "step": 60, "density": 0.6},
    {"file": "alpine_pass", "name": "Alpine Pass", "theme": "snow", "seed": 47, "width": 11,
     "radius": 340, "waves": [(2, 0.2, 0.9), (4, 0.07, 0.1), (7, 0.02, 1.1)], "stretch": (1.0, 1.2), "mirror": True,
     "hills": [(1, 22, 1.6), (2, 8, 0.4)], "step": 48, "density": 0.4},
    {"file": "frost_ring", "name": "Frost Ring", "theme": "snow", "seed": 53, "width": 10,
     "radius": 195, "waves": [(4, 0.16, 2.6), (3, 0.06, 0.7)], "stretch": (1.0, 1.05),
     "hills": [(2, 4, 0.9)], "step": 36, "density": 0.8},
    {"file": "harbour_bay", "name": "Harbour Bay", "theme": "coast", "seed": 67, "width": 12,
     "radius": 270, "waves": [(2, 0.12, 2.2), (4, 0.1, 0.6)], "stretch": (1.0, 1.1),
     "hills": [(1, 3, 0.2), (2, 2, 1.1)], "step": 50, "density": 0.55},
    {"file": "cliff_road", "name": "Cliff Road", "theme": "coast", "seed": 71, "width": 10.5,
     "radius": 360, "waves": [(3, 0.12, 1.3), (5, 0.07, 2.4), (2, 0.1, 0.2)], "stretch": (1.0, 1.1), "mirror": True,
     "hills": [(1, 14, 2.8), (3, 5, 0.6)], "step": 44, "density": 0.4},
    {"file": "dune_loop", "name": "Dune Loop", "theme": "desert", "seed": 83, "width": 12,
     "radius": 250, "waves": [(2, 0.2, 2.9), (3, 0.05, 0.1)], "stretch": (1.1, 1.0),
     "hills": [(2, 7, 0.7), (3, 3, 2.5)], "step": 48, "density": 0.6},
]


# ---------------------------------------------------------------- the curve

def v_add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def v_sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def v_mul(a, f): return (a[0] * f, a[1] * f, a[2] * f)
def v_len(a): return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def catmull_rom(p0, p1, p2, p3, u):
    """The centripetal Catmull-Rom point the track builder uses."""
    def knot(a, b): return max(math.sqrt(v_len(v_sub(b, a))), 1e-3)
    t0 = 0.0
    t1 = t0 + knot(p0, p1)
    t2 = t1 + knot(p1, p2)
    t3 = t2 + knot(p2, p3)
    t = t1 + (t2 - t1) * u
    def mix(a, b, ta, tb): return v_add(v_mul(a, (tb - t) / (tb - ta)), v_mul(b, (t - ta) / (tb - ta)))
    a1, a2, a3 = mix(p0, p1, t0, t1), mix(p1, p2, t1, t2), mix(p2, p3, t2, t3)
    b1, b2 = mix(a1, a2, t0, t2), mix(a2, a3, t1, t3)
    return mix(b1, b2, t1, t2)


def walk(points):
    """The builder's dense walk: [(position, distance)] and the loop's length."""
    p = [(q["x"], q.get("y", 0.0), q["z"]) for q in points]
    n = len(p)
    dense, total = [], 0.0
    for i in range(n):
        p0, p1, p2, p3 = p[(i - 1) % n], p[i], p[(i + 1) % n], p[(i + 2) % n]
        steps = max(8, int(v_len(v_sub(p2, p1)) / 0.5))
        for s in range(steps):
            q = catmull_rom(p0, p1, p2, p3, s / steps)
            if dense:
                total += v_len(v_sub(q, dense[-1][0]))
            dense.append((q, total))
    total += v_len(v_sub(dense[0][0], dense[-1][0]))
    return dense, total


def waypoint_count(points, spacing=WAYPOINT_SPACING):
    _, length = walk(points)
    return max(8, int(math.floor(length / spacing + 0.5)))


def shape(t):
    """The drawn loop: [(x, z)] a metre or so apart, starting on the start line, heading +z."""
    r0, waves, (sx, sz) = t["radius"], t["waves"], t["stretch"]
    def at(a):
        r = r0 * (1 + sum(k_amp * math.cos(k * a + ph) for k, k_amp, ph in waves))
        return (r * math.cos(a) * sx, r * math.sin(a) * sz)
    n = 4000
    raw = [at(2 * math.pi * i / n) for i in range(n)]
    # Arc length from the start (angle 0), both ways round.
    dist = [0.0]
    for i in range(1, n):
        dist.append(dist[-1] + math.dist(raw[i], raw[i - 1]))
    loop = dist[-1] + math.dist(raw[0], raw[-1])
    p0 = raw[0]
    tx, tz = raw[1][0] - raw[-1][0], raw[1][1] - raw[-1][1]
    tl = math.hypot(tx, tz)
    tx, tz = tx / tl, tz / tl
    # Straighten the start: on the tangent at the line, blending back into the curve.
    out = []
    for i, q in enumerate(raw):
        s = dist[i] if dist[i] <= loop / 2 else dist[i] - loop
        a = abs(s)
        w = 0.0 if a <= START_STRAIGHT else min(1.0, (a - START_STRAIGHT) / 200.0)
        w = w * w * (3 - 2 * w)
        line = (p0[0] + tx * s, p0[1] + tz * s)
        out.append((line[0] + (q[0] - line[0]) * w, line[1] + (q[1] - line[1]) * w))
    # Start line at the origin, riding +z.
    res = []
    for q in out:
        dx, dz = q[0] - p0[0], q[1] - p0[1]
        x, z = dx * tz - dz * tx, dx * tx + dz * tz
        res.append((-x if t.get("mirror") else x, z))  # mirrored: the loop turns right
    return res


def control_points(t):
    curve = shape(t)
    dist = [0.0]
    for i in range(1, len(curve)):
        dist.append(dist[-1] + math.dist(curve[i], curve[i - 1]))
    loop = dist[-1] + math.dist(curve[0], curve[-1])
    count = max(8, round(loop / t["step"]))
    pts, j = [], 0
    for k in range(count):
        s = loop * k / count
        while j + 1 < len(dist) and dist[j + 1] <= s:
            j += 1
        x, z = curve[j]
        u = s / loop
        # Flat near the start line, rolling beyond.
        near = min(s, loop - s)
        w = 0.0 if near <= 120 else min(1.0, (near - 120) / 150.0)
        y = w * sum(h * math.sin(2 * math.pi * kk * u + ph) for kk, h, ph in t["hills"])
        pts.append({"x": round(x, 1), "z": round(z, 1), "y": round(y, 2)})
    # Banking into the bends, by the turn the control points make.
    n = len(pts)
    for i in range(n):
        a, b, c = pts[(i - 1) % n], pts[i], pts[(i + 1) % n]
        ax, az, bx, bz = b["x"] - a["x"], b["z"] - a["z"], c["x"] - b["x"], c["z"] - b["z"]
        turn = abs(math.atan2(ax * bz - az * bx, ax * bx + az * bz))
        radius = math.hypot(bx, bz) / max(turn, 1e-6)
        if radius < 260:
            b["bank"] = round(min(8.0, 900.0 / radius), 1)
    return pts


# ---------------------------------------------------------------- checks and places

def dense_profile(points):
    """(distance, x, z, radius of the bend there) every 2 m along the route."""
    dense, length = walk(points)
    prof, next_d = [], 0.0
    for q, d in dense:
        if d >= next_d:
            prof.append((d, q[0], q[2]))
            next_d += 2.0
    m = len(prof)
    out = []
    for i in range(m):
        a, b, c = prof[(i - 4) % m], prof[i], prof[(i + 4) % m]
        h1 = math.atan2(b[1] - a[1], b[2] - a[2])
        h2 = math.atan2(c[1] - b[1], c[2] - b[2])
        turn = abs((h2 - h1 + math.pi) % (2 * math.pi) - math.pi)
        out.append((b[0], b[1], b[2], 8.0 / max(turn, 1e-6) * 2))
    return out, length


def check(name, prof, length):
    tight = min(p[3] for p in prof)
    if tight < MIN_RADIUS:
        raise SystemExit("%s: a bend of %.0f m radius is tighter than %d m" % (name, tight, MIN_RADIUS))
    for i in range(0, len(prof), 3):
        for j in range(i + 3, len(prof), 3):
            along = min(prof[j][0] - prof[i][0], length - (prof[j][0] - prof[i][0]))
            if along > 4 * MIN_CLEARANCE and math.hypot(prof[i][1] - prof[j][1], prof[i][2] - prof[j][2]) < MIN_CLEARANCE:
                raise SystemExit("%s: the road at %.0f m passes within %d m of itself at %.0f m"
                                 % (name, prof[i][0], MIN_CLEARANCE, prof[j][0]))
    return tight


def straightest(prof, length, around, window=60, span=24):
    """The distance near `around` (within +-window) where the road is straightest over +-span metres."""
    best, best_r = around, -1.0
    for d0 in range(int(around - window), int(around + window) + 1, 4):
        near = [p[3] for p in prof if abs(((p[0] - d0 + length / 2) % length) - length / 2) <= span]
        r = min(near) if near else 0
        if r > best_r:
            best, best_r = d0 % length, r
    return round(best, 1)


def places(prof, length):
    L = length
    out = [{"kind": "End", "at": 0}]
    # Speed pads on the straightest road in each third, one on the start straight.
    out.append({"kind": "Speed", "at": 45})
    for f in (0.36, 0.7):
        out.append({"kind": "Speed", "at": straightest(prof, L, f * L)})
    # Time tokens, four round the lap, wide enough to meet any line down the middle of the road.
    for f in (0.22, 0.47, 0.62, 0.88):
        out.append({"kind": "Time", "at": straightest(prof, L, f * L, window=40), "width": 6})
    # Hurdles on straight road: the computer riders' jump volume before each,
    # a jump-only pickup just past it.
    for i, f in enumerate((0.3, 0.56, 0.8)):
        h = straightest(prof, L, f * L)
        out += [{"kind": "EnemyJump", "at": round(h - 8, 1)}, {"kind": "JumpCollider", "at": h},
                {"kind": "TimeJump" if i % 2 == 0 else "SpeedJump", "at": round(h + 12, 1), "height": 0.1}]
    # Four knock-out stretches: with five riders, the fourth decides between the last two.
    for f in (0.33, 0.52, 0.7, 0.87):
        a = round(f * L, 1)
        out += [{"kind": "CheckPoint", "at": a}, {"kind": "CheckPointEnd", "at": round(a + 0.08 * L, 1)}]
    return out


def drawn_track(t):
    pts = control_points(t)
    prof, length = dense_profile(pts)
    tight = check(t["file"], prof, length)
    data = {"name": t["name"], "theme": t["theme"], "seed": t["seed"], "width": t["width"], "start": 0,
            "waypointSpacing": WAYPOINT_SPACING, "scenery": {"density": t["density"], "margin": 6},
            "points": pts, "places": places(prof, length)}
    return data, length, tight


def write(name, data):
    with open(os.path.join("assets", "tracks", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("meadow_loop", MEADOW_LOOP)
    _, length = walk(MEADOW_LOOP["points"])
    print("meadow_loop: %.0f m, %d waypoints" % (length, waypoint_count(MEADOW_LOOP["points"])))
    for t in TRACKS:
        data, length, tight = drawn_track(t)
        write(t["file"], data)
        print("%s: %.0f m, %d waypoints, tightest bend %.0f m" % (t["file"], length, waypoint_count(data["points"]), tight))


if __name__ == "__main__":
    main()
