#!/usr/bin/env python3
"""Writes the bikes and their riders.

  assets/templates/atv.json, dirtbike.json, rival_bike_1.json .. rival_bike_4.json,
                                 ghost_bike.json (the ghost rider's see-through copy of dirtbike)
  assets/anims/rider.json        the rider's clips
  assets/materials.json          the bike and rider materials (other entries are kept)

Every model is built of the renderer's primitives (box, cylinder, sphere,
capsule, cone, each about 1 unit). Forward is +z, up +y, right +x; the root
sits on the ground half-way between the axles. Run from the repository root.

The rider is one skeleton for every bike: the seat, the bar grips and the
pegs sit at the same places relative to the "Rider" part, so the clips fit
all of them. Poses are written as a few targets (where the hands and feet
go, how the hips and torso sit) and solved into the parts' local rotations.
"""
import copy
import json
import math
import os
import sys

# ---------------------------------------------------------------- maths
# Quaternions are (w, x, y, z); Euler angles are degrees, applied as the
# engine does: yaw (y) * pitch (x) * roll (z).


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return mul(a, 1.0 / n)


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def qconj(q):
    return (q[0], -q[1], -q[2], -q[3])


def qrot(q, v):
    r = qmul(qmul(q, (0.0, v[0], v[1], v[2])), qconj(q))
    return (r[1], r[2], r[3])


def qaxis(axis, deg):
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def qeuler(e):
    return qmul(qmul(qaxis((0, 1, 0), e[1]), qaxis((1, 0, 0), e[0])), qaxis((0, 0, 1), e[2]))


def qmatrix(q):
    """Rows of the rotation matrix."""
    w, x, y, z = q
    return ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
            (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
            (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))


def euler(q):
    """Euler degrees of a rotation, as the engine reads them back (each in (-180, 180])."""
    m = qmatrix(q)
    sp = max(-1.0, min(1.0, -m[1][2]))
    pitch = math.asin(sp)
    if abs(sp) < 0.99999:
        yaw = math.atan2(m[0][2], m[2][2])
        roll = math.atan2(m[1][0], m[1][1])
    else:
        yaw = math.atan2(-m[2][0], m[0][0])
        roll = 0.0
    return tuple(round(math.degrees(a), 2) + 0.0 for a in (pitch, yaw, roll))


def qbasis(x, y, z):
    """Rotation whose columns (images of the unit axes) are x, y, z."""
    m00, m11, m22 = x[0], y[1], z[2]
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        q = (0.25 * s, (y[2] - z[1]) / s, (z[0] - x[2]) / s, (x[1] - y[0]) / s)
    elif m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        q = ((y[2] - z[1]) / s, 0.25 * s, (y[0] + x[1]) / s, (z[0] + x[2]) / s)
    elif m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        q = ((z[0] - x[2]) / s, (y[0] + x[1]) / s, 0.25 * s, (z[1] + y[2]) / s)
    else:
        s = math.sqrt(1.0 + m22 - m00 - m11) * 2
        q = ((x[1] - y[0]) / s, (z[0] + x[2]) / s, (z[1] + y[2]) / s, 0.25 * s)
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def bone_rotation(direction, hint):
    """Rotation taking a bone that hangs along -y to `direction`, its +z turned towards `hint`."""
    y = mul(norm(direction), -1.0)
    z = sub(hint, mul(y, dot(hint, y)))
    if length(z) < 1e-6:
        z = (0.0, 0.0, 1.0)
    z = norm(z)
    return qbasis(cross(y, z), y, z)


# ---------------------------------------------------------------- rider skeleton
# Metres. The "Rider" part sits on the seat; its parts, from there:
HIPS_AT = (0.0, 0.06, -0.02)        # in Rider
TORSO_AT = (0.0, 0.06, 0.0)         # in Hips: the small of the back
TORSO_LEN = 0.27                    # small of the back to the neck
SHOULDER = (0.19, TORSO_LEN - 0.05, 0.0)  # in Torso, right side (the left one mirrored)
HIP_JOINT = (0.1, -0.01, 0.0)       # in Hips, right side
UPPER_ARM, FOREARM = 0.24, 0.24
THIGH, SHIN = 0.31, 0.31
ANKLE_OVER_PEG = 0.06               # the boot's sole sits this far under the ankle

# Where the bike meets the rider, relative to the Rider part at rest (the same on every bike).
GRIP = (0.30, 0.19, 0.43)           # right grip; the left one mirrored
PEG = (0.23, -0.27, 0.03)           # right peg top
SEAT_HEIGHT = 0.60                  # seat top above the ground on the dirt bike

REST = {
    "rider_rot": (0.0, 0.0, 0.0),
    "hips_pos": HIPS_AT, "hips_rot": (0.0, 0.0, 0.0),
    "torso_rot": (30.0, 0.0, 0.0),   # in Hips
    "head_rot": (-6.0, 0.0, 0.0),    # in the bike's frame
    "hand_l": (-GRIP[0], GRIP[1], GRIP[2]), "hand_r": GRIP,
    "elbow_l": (-1.0, -0.5, -0.5), "elbow_r": (1.0, -0.5, -0.5),
    "foot_l": (-PEG[0], PEG[1] + ANKLE_OVER_PEG, PEG[2] - 0.02),
    "foot_r": (PEG[0], PEG[1] + ANKLE_OVER_PEG, PEG[2] - 0.02),
    "knee_l": (-0.35, 0.3, 1.0), "knee_r": (0.35, 0.3, 1.0),
}

PARTS = ["Rider", "Rider/Hips", "Rider/Hips/Torso", "Rider/Hips/Torso/Head",
         "Rider/Hips/Torso/ArmL", "Rider/Hips/Torso/ArmL/ForearmL",
         "Rider/Hips/Torso/ArmR", "Rider/Hips/Torso/ArmR/ForearmR",
         "Rider/Hips/LegL", "Rider/Hips/LegL/ShinL", "Rider/Hips/LegR", "Rider/Hips/LegR/ShinR"]
# Parts whose position is animated too. The Rider part's own position is the
# bike's business (each bike puts it on its seat), so clips only turn it.
MOVING = {"Rider/Hips"}


def two_bone(root, target, a, b, pole):
    """Directions of the upper and lower bone reaching from root towards target."""
    to = sub(target, root)
    d = max(1e-4, min(length(to), (a + b) * 0.999))
    axis = norm(to)
    cos_a = max(-1.0, min(1.0, (a * a + d * d - b * b) / (2 * a * d)))
    side = sub(pole, mul(axis, dot(pole, axis)))
    side = norm(side) if length(side) > 1e-6 else (0.0, 0.0, 1.0)
    upper = add(mul(axis, cos_a), mul(side, math.sqrt(1 - cos_a * cos_a)))
    joint = add(root, mul(upper, a))
    end = add(root, mul(axis, d))
    return upper, norm(sub(end, joint))


def solve(pose):
    """Local (position, rotation) of every rider part for a pose (REST with overrides)."""
    p = dict(REST)
    p.update(pose)
    out = {}
    r_rot = qeuler(p["rider_rot"])
    out["Rider"] = ((0.0, 0.0, 0.0), r_rot)
    hips_at = qrot(r_rot, p["hips_pos"])
    hips_rot = qmul(r_rot, qeuler(p["hips_rot"]))
    out["Rider/Hips"] = (p["hips_pos"], qeuler(p["hips_rot"]))
    torso_at = add(hips_at, qrot(hips_rot, TORSO_AT))
    torso_local = qeuler(p["torso_rot"])
    torso_rot = qmul(hips_rot, torso_local)
    out["Rider/Hips/Torso"] = (TORSO_AT, torso_local)
    out["Rider/Hips/Torso/Head"] = ((0.0, TORSO_LEN, 0.02), qmul(qconj(torso_rot), qeuler(p["head_rot"])))
    for side, sx in (("L", -1.0), ("R", 1.0)):
        shoulder_local = (SHOULDER[0] * sx, SHOULDER[1], SHOULDER[2])
        shoulder = add(torso_at, qrot(torso_rot, shoulder_local))
        pole = p["elbow_" + side.lower()]
        up, low = two_bone(shoulder, p["hand_" + side.lower()], UPPER_ARM, FOREARM, pole)
        arm_rot = bone_rotation(up, pole)
        fore_rot = bone_rotation(low, pole)
        arm = "Rider/Hips/Torso/Arm" + side
        out[arm] = (shoulder_local, qmul(qconj(torso_rot), arm_rot))
        out[arm + "/Forearm" + side] = ((0.0, -UPPER_ARM, 0.0), qmul(qconj(arm_rot), fore_rot))

        hip_local = (HIP_JOINT[0] * sx, HIP_JOINT[1], HIP_JOINT[2])
        hip = add(hips_at, qrot(hips_rot, hip_local))
        pole = p["knee_" + side.lower()]
        up, low = two_bone(hip, p["foot_" + side.lower()], THIGH, SHIN, pole)
        # Thighs face the knee's way; shins keep the toes along the bike's forward unless told.
        leg_rot = bone_rotation(up, pole)
        shin_rot = bone_rotation(low, p.get("toe_" + side.lower(), (0.0, 0.0, 1.0)))
        leg = "Rider/Hips/Leg" + side
        out[leg] = (hip_local, qmul(qconj(hips_rot), leg_rot))
        out[leg + "/Shin" + side] = ((0.0, -THIGH, 0.0), qmul(qconj(leg_rot), shin_rot))
    return out


def vec(v, digits=4):
    return [round(c, digits) + 0.0 for c in v]


# ---------------------------------------------------------------- materials
PAINTS = {  # the palette's accents (src/platform/render/palette.h)
    "orange": "#ff7a1a", "yellow": "#ffcb2e", "red": "#f03e3e", "blue": "#2f80ed",
    "teal": "#21c7b0", "purple": "#9b5de5", "pink": "#f15bb5", "white": "#f7f7f2",
    "charcoal": "#2b2d36", "lime": "#7ccb4e",
}


def materials():
    m = {"bike_" + name: {"color": c, "lit": True} for name, c in PAINTS.items()}
    m.update({
        "bike_tyre": {"color": "#34363f", "lit": True},
        "bike_metal": {"color": "#a9b0bc", "lit": True},
        "bike_chrome": {"color": "#e2e7ef", "lit": True, "emissive": "#1c2026"},
        "bike_seat": {"color": "#262830", "lit": True},
        "bike_gold": {"color": "#f0b83a", "lit": True},
        "bike_visor": {"color": "#1f3566", "lit": True, "emissive": "#14305c"},
        "bike_headlight": {"color": "#fff4c8", "lit": False, "emissive": "#fff4c8"},
        "bike_taillight": {"color": "#ff3b30", "lit": False, "emissive": "#ff3b30"},
        # The booster's flame: flat, bright blue-white.
        "bike_flame_boost": {"color": "#8fd3ff", "lit": False, "fog": False, "emissive": "#6fc2ff",
                             "receiveShadows": False},
        "bike_flame_core": {"color": "#f4fbff", "lit": False, "fog": False, "emissive": "#ffffff",
                            "receiveShadows": False},
        # A wreck after a crash: swapped onto the body's slots by the bike's code.
        "burnt": {"color": "#2c2826", "lit": True},
    })
    m.update(GHOST_MATERIALS)
    return m


# The ghost rider's see-through look: a pale body and darker parts, blended
# over the road after everything solid is drawn.
GHOST_MATERIALS = {
    "ghost_light": {"color": "#b8e4ff70", "lit": True, "transparent": True, "receiveShadows": False,
                    "emissive": "#1d3a55"},
    "ghost_dark": {"color": "#3f74a890", "lit": True, "transparent": True, "receiveShadows": False},
}
GHOST_DARK = {"bike_charcoal", "bike_tyre", "bike_seat", "bike_visor", "bike_metal"}


# ---------------------------------------------------------------- template objects


def obj(name, pos=None, rot=None, scale=None, components=None, children=None, active=True):
    o = {"name": name}
    if pos is not None and any(abs(c) > 1e-9 for c in pos):
        o["position"] = vec(pos)
    if rot is not None and any(abs(c) > 1e-9 for c in rot):
        o["rotation"] = vec(rot, 2)
    if scale is not None and any(abs(c - 1) > 1e-9 for c in scale):
        o["scale"] = vec(scale)
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(mesh, material, shadows=True):
    f = {"mesh": mesh, "materials": [material]}
    if not shadows:
        f["castShadows"] = False
    return {"type": "MeshRenderer", "fields": f}


def shape(name, mesh, material, pos=(0, 0, 0), size=(1, 1, 1), rot=(0, 0, 0), children=None, shadows=True):
    """A piece of the model: a primitive `size` units big (capsules: size[1] is the full height)."""
    s = size
    if mesh == "capsule":
        s = (size[0], size[1] * 0.5, size[2])  # the capsule primitive is 2 units tall
    return obj(name, pos, rot, s, [renderer(mesh, material, shadows)], children)


def along_x(name, mesh, material, pos, radius, width, **kw):
    """A cylinder lying across the bike (axle, handlebar)."""
    return shape(name, mesh, material, pos, (radius * 2, width, radius * 2), (0, 0, 90), **kw)


def along_z(name, mesh, material, pos, radius, length_, pitch=0.0, **kw):
    """A cylinder lying along the bike, its rear end raised by `pitch` degrees."""
    return shape(name, mesh, material, pos, (radius * 2, length_, radius * 2), (90 + pitch, 0, 0), **kw)


def strut(name, material, a, b, radius):
    """A cylinder from point a to point b."""
    mid = mul(add(a, b), 0.5)
    d = sub(b, a)
    rot = euler(bone_rotation(mul(d, -1.0), (0, 0, 1)))
    return shape(name, "cylinder", material, mid, (radius * 2, length(d), radius * 2), rot)


SEGMENTS = {"a": (0, 1), "b": (1, 0.5), "c": (1, -0.5), "d": (0, -1), "e": (-1, -0.5), "f": (-1, 0.5), "g": (0, 0)}
DIGITS = {1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg", 9: "abcdfg"}


def digit(n, material, height, depth):
    """A seven-segment number, facing +z, centred on the origin."""
    w, h, t = height * 0.55, height, height * 0.16
    out = []
    for seg in DIGITS[n]:
        sx, sy = SEGMENTS[seg]
        sx = -sx  # seen from the front (+z), the viewer's right is -x
        at = (sx * w * 0.5, sy * h * 0.5, 0)
        size = (w, t, depth) if seg in "adg" else (t, h * 0.5 + t * 0.5, depth)
        out.append(shape("Seg" + seg, "box", material, at, size, shadows=False))
    return out


def plate(name, pos, rot, size, number, plate_mat, digit_mat):
    """A number plate: a board with the number on its front (+z) face."""
    kids = [shape("Board", "box", plate_mat, (0, 0, 0), size)]
    if number:
        kids.append(obj("Number", (0, 0, size[2] * 0.5), None, None,
                        children=digit(number, digit_mat, size[1] * 0.62, 0.012)))
    return obj(name, pos, rot, None, [], children=kids)


# ---------------------------------------------------------------- wheels


def wheel(name, pos, radius, width, rim_mat, hub_mat, tread=0):
    """A wheel: a plain part turning about its local x (code spins it), the shapes under it."""
    tyre = radius * 0.94 if tread else radius  # tread blocks make up the rest
    kids = [
        along_x("Tyre", "cylinder", "bike_tyre", (0, 0, 0), tyre, width),
        along_x("Rim", "cylinder", rim_mat, (0, 0, 0), radius * 0.62, width * 1.04),
        along_x("Hub", "cylinder", hub_mat, (0, 0, 0), radius * 0.2, width * 1.3),
    ]
    for i in range(3):
        kids.append(shape("Spoke%d" % (i + 1), "box", "bike_charcoal", (0, 0, 0),
                          (width * 1.1, radius * 1.2, radius * 0.09), (i * 60.0, 0, 0), shadows=False))
    for i in range(tread):
        a = 360.0 * i / tread
        y, z = math.cos(math.radians(a)) * tyre, math.sin(math.radians(a)) * tyre
        kids.append(shape("Tread%d" % (i + 1), "box", "bike_tyre", (0, y, z),
                          (width * 1.06, radius * 0.12, radius * 0.3), (a, 0, 0)))
    return obj(name, pos, None, None, [], kids)


# ---------------------------------------------------------------- effects


def effects(pipe_at, rear_ground):
    """The effect objects the bike's code switches on and off. Emitters shoot along their +z."""
    back = (0, 180, 0)
    flame = [shape("Flame", "cone", "bike_flame_boost", (0, 0, 0.2), (0.16, 0.42, 0.16), (90, 0, 0), shadows=False),
             shape("FlameCore", "cone", "bike_flame_core", (0, 0, 0.12), (0.08, 0.24, 0.08), (90, 0, 0),
                   shadows=False)]
    def fx(name, preset, pos, rot=back, active=False, **fields):
        f = {"preset": preset}
        f.update(fields)
        return obj(name, pos, rot, None, [{"type": "ParticleEffect", "fields": f}], active=active)
    boost = fx("exhaust3", "exhaust", pipe_at, rateScale=2.5)
    boost["children"] = flame
    return [
        fx("exhaust", "exhaust", pipe_at, active=True),
        fx("exhaust2", "exhaust", pipe_at, rateScale=1.8),
        boost,
        # Light speed lines at cruising speed, heavy ones while boosted.
        fx("effect1", "streaks", (0, 0.9, 3.0), rateScale=0.35),
        fx("effect2", "streaks", (0, 0.9, 3.0)),
        # Smoke off the rear tyre on the grid, gone once the bike is under way.
        fx("effect", "smoke", (rear_ground[0], 0.15, rear_ground[2]), (-20, 180, 0), active=True, rateScale=0.5),
        fx("smoke", "dust", (rear_ground[0], 0.12, rear_ground[2]), (-25, 180, 0)),
        fx("water", "splash", (rear_ground[0], 0.08, rear_ground[2]), (-45, 180, 0), burst=24),
    ]


# ---------------------------------------------------------------- the rider


def rider(mount, suit, trim, helmet, helmet_trim, boots):
    """The rider in the rest pose (seated, hands on the grips, feet on the pegs) on a seat at `mount`."""
    pose = solve({})

    def part(path, children):
        pos, rot = pose[path]
        return obj(path.split("/")[-1], pos, euler(rot), None, [], children)

    def limb(length_up, length_low, thick, end):
        """The shapes of an arm or a leg: the upper part hangs down from its joint, the lower
        from the upper's end, with `end` (glove, boot) at the far end."""
        upper = [shape("Shape", "capsule", suit, (0, -length_up * 0.5, 0), (thick, length_up + thick * 0.6, thick))]
        lower = [shape("Shape", "capsule", suit, (0, -length_low * 0.5, 0),
                       (thick * 0.88, length_low + thick * 0.5, thick * 0.88))] + end
        return upper, lower

    head = part("Rider/Hips/Torso/Head", [
        shape("Helmet", "sphere", helmet, (0, 0.14, 0), (0.29, 0.29, 0.3)),
        shape("Stripe", "sphere", helmet_trim, (0, 0.14, -0.005), (0.07, 0.305, 0.305)),
        shape("Visor", "box", "bike_visor", (0, 0.15, 0.125), (0.22, 0.09, 0.08)),
        shape("Chin", "box", helmet_trim, (0, 0.05, 0.13), (0.13, 0.08, 0.12), (-10, 0, 0)),
        shape("Peak", "box", helmet_trim, (0, 0.27, 0.13), (0.2, 0.025, 0.15), (-14, 0, 0)),
    ])
    arms, legs = [], []
    for s in "LR":
        upper, lower = limb(UPPER_ARM, FOREARM, 0.11, [
            shape("Glove", "sphere", trim, (0, -FOREARM - 0.01, 0), (0.11, 0.11, 0.11))])
        base = "Rider/Hips/Torso/Arm" + s
        arms.append(part(base, upper + [part(base + "/Forearm" + s, lower)]))
        upper, lower = limb(THIGH, SHIN, 0.14, [
            shape("Boot", "box", boots, (0, -SHIN - 0.015, 0.035), (0.1, 0.1, 0.19)),
            shape("BootTop", "box", boots, (0, -SHIN + 0.06, 0.0), (0.12, 0.1, 0.13)),
            shape("BootStrap", "box", trim, (0, -SHIN + 0.07, 0.0), (0.125, 0.03, 0.135))])
        base = "Rider/Hips/Leg" + s
        legs.append(part(base, upper + [part(base + "/Shin" + s, lower)]))
    torso = part("Rider/Hips/Torso", [
        shape("Shape", "box", suit, (0, TORSO_LEN * 0.5, 0), (0.34, TORSO_LEN + 0.02, 0.22)),
        shape("Stripe", "box", trim, (0, TORSO_LEN * 0.55, 0), (0.346, 0.07, 0.226)),
        shape("Shoulders", "capsule", suit, (0, TORSO_LEN - 0.04, 0), (0.13, 0.44, 0.13), (0, 0, 90)),
        head] + arms)
    hips = part("Rider/Hips", [shape("Shape", "box", trim, (0, 0, 0), (0.3, 0.15, 0.22)), torso] + legs)
    # The clips turn "Rider" and its parts; the mount above it is the seat the
    # rider sits on, still under the clips, which the bike's ride jitters.
    return obj("RiderMount", mount, None, None, [animation(mount)], [part("Rider", [hips])])


def blob_shadow():
    # A soft shadow on the road under bike and rider where the renderer
    # draws blobs instead of a shadow map.
    return {"type": "BlobShadow", "fields": {"radius": 1.0}}


def animation(mount):
    # Culled by a box round bike and rider (the bike's frame, 0.9 m up, less
    # the seat's place): out of every camera's view the pose is not written
    # (the clips run on).
    return {"type": "Animation", "fields": {"clips": "rider", "clip": "STANDING", "cullingType": 1,
                                            "boundsCenter": vec(sub((0, 0.9, 0), mount)),
                                            "boundsSize": [1.6, 2.0, 2.6]}}


# ---------------------------------------------------------------- bikes


def body(at, size, material, pieces):
    """The "Body" part: a cube of `size` metres at `at` (its material slot swapped by a burnt look),
    holding the rest of the bodywork. Pieces are placed in the bike's frame; the body's uniform
    scale is taken out of them here."""
    inv = 1.0 / size
    kids = []
    for p in pieces:
        q = dict(p)
        q["position"] = vec(mul(sub(tuple(p.get("position", (0, 0, 0))), at), inv))
        q["scale"] = vec(mul(tuple(p.get("scale", (1, 1, 1))), inv))
        kids.append(q)
    return obj("Body", at, None, (size, size, size), [renderer("box", material)], kids)


def mirrored(make):
    """Two pieces, the right one at +x and the left one mirrored."""
    return [make("L", -1.0), make("R", 1.0)]


def grips(at, width):
    """The handlebar across the bike with its grips, centred on `at`."""
    return [along_x("Handlebar", "cylinder", "bike_chrome", at, 0.018, width),
            along_x("GripL", "cylinder", "bike_seat", add(at, (-width * 0.45, 0, 0)), 0.028, width * 0.16),
            along_x("GripR", "cylinder", "bike_seat", add(at, (width * 0.45, 0, 0)), 0.028, width * 0.16)]


def dirtbike(name, paint, trim, number, suit, suit_trim, helmet, helmet_trim, boots):
    """A motocross bike: two tall wheels, a high front mudguard, number plates."""
    p, t = "bike_" + paint, "bike_" + trim
    mount = (0.0, SEAT_HEIGHT, -0.12)
    grip = add(mount, GRIP)
    peg = add(mount, PEG)
    front, rear = (0.0, 0.29, 0.68), (0.0, 0.29, -0.64)
    fork_top = (0.0, 0.75, 0.42)
    pieces = [
        shape("Tank", "box", p, (0, 0.665, 0.2), (0.25, 0.17, 0.36), (-12, 0, 0)),
        shape("Shrouds", "box", p, (0, 0.6, 0.3), (0.36, 0.2, 0.16), (-20, 0, 0)),
        shape("ShroudStripe", "box", t, (0, 0.62, 0.305), (0.366, 0.05, 0.166), (-20, 0, 0)),
        shape("Seat", "box", "bike_seat", (0, 0.57, -0.25), (0.2, 0.07, 0.72), (4, 0, 0)),
        shape("RearFender", "box", p, (0, 0.62, -0.82), (0.17, 0.03, 0.5), (14, 0, 0)),
        shape("FrontFender", "box", p, (0, 0.62, 0.78), (0.15, 0.028, 0.5), (-10, 0, 0)),
        shape("Engine", "box", "bike_metal", (0, 0.34, 0.05), (0.2, 0.24, 0.3)),
        shape("Cylinder", "box", "bike_metal", (0, 0.5, 0.14), (0.16, 0.12, 0.16), (-15, 0, 0)),
        shape("Radiator", "box", "bike_charcoal", (0, 0.5, 0.31), (0.3, 0.2, 0.05), (-20, 0, 0)),
        strut("ForkL", "bike_gold", (-0.075, front[1], front[2]), (-0.075, fork_top[1], fork_top[2]), 0.028),
        strut("ForkR", "bike_gold", (0.075, front[1], front[2]), (0.075, fork_top[1], fork_top[2]), 0.028),
        shape("Clamp", "box", "bike_charcoal", fork_top, (0.22, 0.05, 0.08), (-28, 0, 0)),
        strut("Riser", "bike_charcoal", fork_top, (0, grip[1], grip[2] + 0.01), 0.022),
        plate("FrontPlate", (0, 0.66, 0.5), (-28, 0, 0), (0.26, 0.22, 0.025), number, "bike_white", "bike_charcoal"),
        strut("SwingarmL", "bike_metal", (-0.09, 0.3, 0.0), (-0.09, rear[1], rear[2]), 0.03),
        strut("SwingarmR", "bike_metal", (0.09, 0.3, 0.0), (0.09, rear[1], rear[2]), 0.03),
        strut("Shock", t, (0, 0.36, -0.3), (0, 0.56, -0.16), 0.035),
        strut("Header", "bike_chrome", (0.08, 0.4, 0.22), (0.15, 0.46, -0.34), 0.028),
        along_z("Silencer", "cylinder", "bike_chrome", (0.15, 0.54, -0.6), 0.045, 0.34, 12),
        along_z("SilencerCap", "cylinder", "bike_charcoal", (0.15, 0.578, -0.775), 0.036, 0.03, 12),
        shape("PegL", "box", "bike_metal", add((-peg[0], peg[1], peg[2]), (0, -0.015, 0)), (0.08, 0.025, 0.05)),
        shape("PegR", "box", "bike_metal", add(peg, (0, -0.015, 0)), (0.08, 0.025, 0.05)),
        shape("TailLight", "box", "bike_taillight", (0, 0.66, -1.06), (0.07, 0.035, 0.02), (14, 0, 0), shadows=False),
    ] + grips((0, grip[1], grip[2]), 0.68)
    for side, sx in (("L", -1.0), ("R", 1.0)):
        pieces.append(plate("SidePlate" + side, (sx * 0.15, 0.5, -0.34), (0, sx * 90, 0), (0.3, 0.17, 0.02), number,
                            "bike_white", "bike_charcoal"))
    root = obj(name, components=[blob_shadow()], children=[
        body((0, 0.46, -0.14), 0.22, p, pieces),
        wheel("WheelFront", front, 0.29, 0.12, "bike_metal", t),
        wheel("WheelRear", rear, 0.29, 0.15, "bike_metal", t),
        rider(mount, "bike_" + suit, "bike_" + suit_trim, "bike_" + helmet, "bike_" + helmet_trim, "bike_" + boots),
    ] + effects((0.15, 0.58, -0.8), (0, 0, -0.98)))
    return root


def atv(name, paint, trim, suit, suit_trim, helmet, helmet_trim, boots):
    """A quad bike: four chunky wheels, wide fenders, racks and a bumper."""
    p, t = "bike_" + paint, "bike_" + trim
    mount = (0.0, SEAT_HEIGHT + 0.02, -0.16)
    grip = add(mount, GRIP)
    peg = add(mount, PEG)
    track_f, track_r = 0.42, 0.44
    front_z, rear_z = 0.6, -0.56
    rf, rr = 0.25, 0.27
    pieces = [
        shape("Chassis", "box", p, (0, 0.44, 0.02), (0.42, 0.2, 1.1)),
        shape("Nose", "box", p, (0, 0.6, 0.62), (0.52, 0.16, 0.38), (-8, 0, 0)),
        shape("FenderFront", "box", p, (0, 0.56, 0.6), (1.14, 0.05, 0.5), (-4, 0, 0)),
        shape("FenderRear", "box", p, (0, 0.6, -0.56), (1.2, 0.05, 0.56), (3, 0, 0)),
        shape("FenderStripeFront", "box", t, (0, 0.586, 0.6), (1.145, 0.012, 0.16), (-4, 0, 0)),
        shape("FenderStripeRear", "box", t, (0, 0.626, -0.56), (1.205, 0.012, 0.16), (3, 0, 0)),
        shape("Tank", "box", p, (0, 0.66, 0.16), (0.32, 0.16, 0.32), (-10, 0, 0)),
        shape("Seat", "box", "bike_seat", (0, 0.6, -0.27), (0.3, 0.09, 0.6)),
        shape("RackFront", "box", "bike_charcoal", (0, 0.7, 0.7), (0.6, 0.03, 0.28), (-4, 0, 0)),
        shape("RackRear", "box", "bike_charcoal", (0, 0.7, -0.66), (0.62, 0.03, 0.34)),
        shape("Engine", "box", "bike_metal", (0, 0.28, -0.02), (0.3, 0.2, 0.36)),
        along_x("Bumper", "cylinder", "bike_charcoal", (0, 0.4, 0.95), 0.035, 0.56),
        strut("BumperL", "bike_charcoal", (-0.2, 0.4, 0.95), (-0.2, 0.5, 0.8), 0.03),
        strut("BumperR", "bike_charcoal", (0.2, 0.4, 0.95), (0.2, 0.5, 0.8), 0.03),
        shape("HeadlightL", "sphere", "bike_headlight", (-0.15, 0.62, 0.82), (0.09, 0.07, 0.05), shadows=False),
        shape("HeadlightR", "sphere", "bike_headlight", (0.15, 0.62, 0.82), (0.09, 0.07, 0.05), shadows=False),
        shape("TailLight", "box", "bike_taillight", (0, 0.6, -0.85), (0.14, 0.04, 0.02), shadows=False),
        strut("Column", "bike_charcoal", (0, 0.5, 0.42), (0, grip[1], grip[2] + 0.02), 0.03),
        along_x("AxleRear", "cylinder", "bike_charcoal", (0, rr, rear_z), 0.035, track_r * 2),
        strut("ArmFrontL", "bike_metal", (-0.18, 0.32, front_z), (-track_f + 0.1, rf, front_z), 0.025),
        strut("ArmFrontR", "bike_metal", (0.18, 0.32, front_z), (track_f - 0.1, rf, front_z), 0.025),
        strut("ShockFrontL", t, (-0.16, 0.52, front_z - 0.04), (-track_f + 0.12, rf + 0.06, front_z), 0.03),
        strut("ShockFrontR", t, (0.16, 0.52, front_z - 0.04), (track_f - 0.12, rf + 0.06, front_z), 0.03),
        shape("BoardL", "box", "bike_charcoal", (-0.3, peg[1] - 0.03, peg[2] - 0.02), (0.2, 0.03, 0.36)),
        shape("BoardR", "box", "bike_charcoal", (0.3, peg[1] - 0.03, peg[2] - 0.02), (0.2, 0.03, 0.36)),
        along_z("Pipe", "cylinder", "bike_chrome", (0.2, 0.5, -0.7), 0.05, 0.36, 6),
        along_z("PipeCap", "cylinder", "bike_charcoal", (0.2, 0.52, -0.885), 0.04, 0.03, 6),
    ] + grips((0, grip[1], grip[2]), 0.72)
    wheels = [wheel("WheelFrontLeft", (-track_f, rf, front_z), rf, 0.22, "bike_white", t, tread=8),
              wheel("WheelFrontRight", (track_f, rf, front_z), rf, 0.22, "bike_white", t, tread=8),
              wheel("WheelRearLeft", (-track_r, rr, rear_z), rr, 0.26, "bike_white", t, tread=8),
              wheel("WheelRearRight", (track_r, rr, rear_z), rr, 0.26, "bike_white", t, tread=8)]
    return obj(name, components=[blob_shadow()], children=[
        body((0, 0.46, -0.02), 0.3, p, pieces)] + wheels + [
        rider(mount, "bike_" + suit, "bike_" + suit_trim, "bike_" + helmet, "bike_" + helmet_trim, "bike_" + boots),
    ] + effects((0.2, 0.52, -0.92), (0, 0, -0.9)))


# ---------------------------------------------------------------- the rider's clips


def pose(**kw):
    return kw


def mirror(p):
    """The same pose for the other side: left and right swapped, x negated, yaw and roll negated."""
    out = {}
    for k, v in p.items():
        if k.endswith("_rot"):
            v = (v[0], -v[1], -v[2])
        elif isinstance(v, tuple):
            v = (-v[0], v[1], v[2])
        if k.endswith("_l"):
            k = k[:-2] + "_r"
        elif k.endswith("_r"):
            k = k[:-2] + "_l"
        out[k] = v
    return out


CROUCH = pose(torso_rot=(40, 0, 0), hips_pos=(0, 0.07, -0.05), head_rot=(-12, 0, 0),
              elbow_l=(-1, -0.2, -0.3), elbow_r=(1, -0.2, -0.3))
FOOT_DOWN = (-0.36, -SEAT_HEIGHT + ANKLE_OVER_PEG + 0.01, 0.1)


def with_(base, **kw):
    p = dict(base)
    p.update(kw)
    return p


def lean(side):
    """Full lean into a left turn (mirrored for the right): the rider rolls about the seat, hips
    slide to the inside, the head stays a little more level, the inside knee opens."""
    p = pose(rider_rot=(0, 0, 25), hips_pos=(-0.06, 0.06, -0.02), head_rot=(-6, 0, 14),
             knee_l=(-1.0, 0.3, 0.6), torso_rot=(32, 0, 0))
    return p if side == "L" else mirror(p)


def stunt(p):
    """A stunt clip: from the seated pose into the air pose, then held."""
    return {"length": 0.6, "wrap": "clamp", "keys": [(0.0, {}), (0.3, p), (0.6, p)]}


CLIPS = {
    "STANDING": {"length": 2.0, "wrap": "loop", "keys": [
        (0.0, pose(torso_rot=(12, 0, 0), head_rot=(-4, 0, 0), rider_rot=(0, 0, 8), hips_pos=(-0.07, 0.05, -0.02),
                   foot_l=FOOT_DOWN, knee_l=(-0.6, 0.2, 1))),
        (1.0, pose(torso_rot=(15, 0, 0), head_rot=(-1, 0, 0), rider_rot=(0, 0, 8), hips_pos=(-0.07, 0.06, -0.02),
                   foot_l=FOOT_DOWN, knee_l=(-0.6, 0.2, 1))),
        (2.0, pose(torso_rot=(12, 0, 0), head_rot=(-4, 0, 0), rider_rot=(0, 0, 8), hips_pos=(-0.07, 0.05, -0.02),
                   foot_l=FOOT_DOWN, knee_l=(-0.6, 0.2, 1)))]},
    "RIDING": {"length": 0.8, "wrap": "loop", "keys": [
        (0.0, CROUCH),
        (0.4, with_(CROUCH, torso_rot=(43, 0, 0), hips_pos=(0, 0.056, -0.05), head_rot=(-14, 0, 0))),
        (0.8, CROUCH)]},
    "LEFT": {"length": 1.0, "wrap": "clamp", "layer": 10, "blend": "additive", "interp": "linear",
             "keys": [(0.0, {}), (1.0, lean("L"))]},
    "RIGHT": {"length": 1.0, "wrap": "clamp", "layer": 10, "blend": "additive", "interp": "linear",
              "keys": [(0.0, {}), (1.0, lean("R"))]},
    "JUMP_1": {"length": 0.8, "wrap": "once", "keys": [
        (0.0, CROUCH),
        (0.2, pose(hips_pos=(0, 0.21, -0.04), torso_rot=(28, 0, 0), head_rot=(-8, 0, 0),
                   elbow_l=(-1, -0.1, -0.4), elbow_r=(1, -0.1, -0.4))),
        (0.42, pose(hips_pos=(0, 0.12, -0.12), torso_rot=(50, 0, 0), head_rot=(-22, 0, 0),
                    knee_l=(-0.1, 0.3, 1), knee_r=(0.1, 0.3, 1), elbow_l=(-1, 0, -0.2), elbow_r=(1, 0, -0.2))),
        (0.62, pose(hips_pos=(0, 0.02, -0.09), torso_rot=(52, 0, 0), head_rot=(-22, 0, 0),
                    elbow_l=(-1, -0.3, -0.2), elbow_r=(1, -0.3, -0.2))),
        (0.8, CROUCH)]},
    "WIN": {"length": 1.0, "wrap": "loop", "keys": [
        (0.0, pose(torso_rot=(-6, 0, 0), head_rot=(-22, 0, 0), hand_l=(-0.34, 0.78, 0.06), hand_r=(0.34, 0.78, 0.06),
                   elbow_l=(-1, 0, 0), elbow_r=(1, 0, 0))),
        (0.5, pose(torso_rot=(0, 0, 0), head_rot=(-12, 0, 0), hips_pos=(0, 0.08, -0.02),
                   hand_l=(-0.3, 0.6, 0.1), hand_r=(0.3, 0.6, 0.1), elbow_l=(-1, -0.2, 0), elbow_r=(1, -0.2, 0))),
        (1.0, pose(torso_rot=(-6, 0, 0), head_rot=(-22, 0, 0), hand_l=(-0.34, 0.78, 0.06), hand_r=(0.34, 0.78, 0.06),
                   elbow_l=(-1, 0, 0), elbow_r=(1, 0, 0)))]},
    "LOSE": {"length": 2.4, "wrap": "loop", "keys": [
        (0.0, pose(torso_rot=(46, 0, 0), head_rot=(48, 0, -6), hips_pos=(0, 0.05, -0.06),
                   hand_l=(-0.2, 0.04, 0.16), hand_r=(0.2, 0.04, 0.16), elbow_l=(-1, 0, -0.3), elbow_r=(1, 0, -0.3))),
        (1.2, pose(torso_rot=(50, 0, 0), head_rot=(52, 0, 6), hips_pos=(0, 0.045, -0.06),
                   hand_l=(-0.2, 0.03, 0.16), hand_r=(0.2, 0.03, 0.16), elbow_l=(-1, 0, -0.3), elbow_r=(1, 0, -0.3))),
        (2.4, pose(torso_rot=(46, 0, 0), head_rot=(48, 0, -6), hips_pos=(0, 0.05, -0.06),
                   hand_l=(-0.2, 0.04, 0.16), hand_r=(0.2, 0.04, 0.16), elbow_l=(-1, 0, -0.3), elbow_r=(1, 0, -0.3)))]},
    "BACK": {"length": 0.6, "wrap": "clamp", "keys": [
        (0.0, {}),
        (0.35, pose(torso_rot=(18, -38, 0), head_rot=(-4, -125, 0), hand_l=(-0.24, 0.0, -0.1),
                    elbow_l=(-1, 0, -0.2))),
        (0.6, pose(torso_rot=(18, -38, 0), head_rot=(-4, -125, 0), hand_l=(-0.24, 0.0, -0.1),
                   elbow_l=(-1, 0, -0.2)))]},
    # Superman: flying flat behind the bars, legs stretched out behind.
    "STUNT_01": stunt(pose(hips_pos=(0, 0.29, -0.32), hips_rot=(78, 0, 0), torso_rot=(6, 0, 0), head_rot=(-10, 0, 0),
                           foot_l=(-0.12, 0.46, -0.95), foot_r=(0.12, 0.46, -0.95), knee_l=(0, -1, 0),
                           knee_r=(0, -1, 0), toe_l=(0, -1, 0), toe_r=(0, -1, 0),
                           elbow_l=(-1, 0.4, 0), elbow_r=(1, 0.4, 0))),
    # No-hander: sitting tall, knees gripping the seat, arms spread wide.
    "STUNT_02": stunt(pose(torso_rot=(-10, 0, 0), head_rot=(-18, 0, 0), hips_pos=(0, 0.09, -0.04),
                           hand_l=(-0.64, 0.58, -0.02), hand_r=(0.64, 0.58, -0.02),
                           elbow_l=(0, -1, -0.3), elbow_r=(0, -1, -0.3),
                           foot_l=(-0.16, -0.22, -0.2), foot_r=(0.16, -0.22, -0.2),
                           knee_l=(-0.1, 0.2, 1), knee_r=(0.1, 0.2, 1))),
    # Heel clicker: both feet up over the bars, heels together.
    "STUNT_03": stunt(pose(hips_pos=(0, 0.15, 0.04), hips_rot=(-35, 0, 0), torso_rot=(28, 0, 0),
                           head_rot=(-8, 0, 0), foot_l=(-0.045, 0.46, 0.7), foot_r=(0.045, 0.46, 0.7),
                           knee_l=(-0.3, 1, 0), knee_r=(0.3, 1, 0), toe_l=(0, 1, 0.3), toe_r=(0, 1, 0.3),
                           elbow_l=(-1, -0.2, -0.2), elbow_r=(1, -0.2, -0.2))),
    # Can-can: the left leg kicked over the seat, both legs out on the right.
    "STUNT_04": stunt(pose(hips_pos=(-0.03, 0.12, -0.06), torso_rot=(16, -6, 8), head_rot=(-10, 24, 0),
                           foot_l=(0.64, 0.22, 0.12), knee_l=(0, 1, 0.3), toe_l=(0.2, 1, 0.4))),
    # Nac-nac: off the seat to the left, the right leg swung back over the rear.
    "STUNT_05": stunt(pose(rider_rot=(0, 0, 10), hips_pos=(-0.12, 0.13, -0.02), torso_rot=(28, 10, 0),
                           head_rot=(-6, -25, 0), foot_r=(-0.48, 0.1, -0.5), knee_r=(-0.2, 1, -0.4),
                           toe_r=(-1, 0, 0), foot_l=(-PEG[0], PEG[1] + ANKLE_OVER_PEG, PEG[2]))),
}


def clip_json(c):
    solved = [(t, solve(p)) for t, p in c["keys"]]
    parts = {}
    for path in PARTS:
        curves = {"rotation": [[t] + list(euler(s[path][1])) for t, s in solved]}
        if path in MOVING:
            curves["position"] = [[t] + vec(s[path][0]) for t, s in solved]
        parts[path] = curves
    out = {"length": c["length"], "wrap": c["wrap"]}
    for k in ("layer", "blend", "interp"):
        if k in c:
            out[k] = c[k]
    out["parts"] = parts
    return out


# ---------------------------------------------------------------- writing


RIVALS = [  # paint, trim, number, suit, suit trim, helmet, helmet trim, boots
    ("red", "white", 2, "white", "red", "red", "white", "charcoal"),
    ("blue", "yellow", 3, "yellow", "blue", "yellow", "blue", "white"),
    ("teal", "purple", 4, "purple", "teal", "teal", "white", "charcoal"),
    ("pink", "teal", 5, "teal", "pink", "pink", "yellow", "white"),
]


def reports_visibility(model):
    """A computer rider's model: its "Body" tells the rider when it leaves and enters the view."""
    for part in model["children"]:
        if part["name"] == "Body":
            part["components"].append({"type": "EnemyVisibility"})
    return model


def without_player_effects(model):
    """A computer rider's bike: no grid smoke and no cruising streaks, which only the player's bike switches."""
    model["children"] = [c for c in model["children"] if c["name"] not in ("effect", "effect1")]
    return model


def ghost(model):
    """The ghost rider: the player's bike and rider in the ghost's materials, with nothing but its looks
    (no effects, no shadow, no animation, nothing another rider or the camera reacts to)."""
    def strip(o):
        comps = []
        for c in o.get("components", []):
            if c["type"] != "MeshRenderer":
                continue
            f = dict(c["fields"])
            f["materials"] = ["ghost_dark" if m in GHOST_DARK else "ghost_light" for m in f["materials"]]
            f["castShadows"] = False
            comps.append({"type": "MeshRenderer", "fields": f})
        q = {k: v for k, v in o.items() if k not in ("components", "children")}
        if comps:
            q["components"] = comps
        kids = [strip(c) for c in o.get("children", []) if not any(
            k["type"] == "ParticleEffect" for k in c.get("components", []))]
        if kids:
            q["children"] = kids
        return q
    out = strip(copy.deepcopy(model))
    out["name"] = "ghost_bike"
    return out


def models():
    out = {
        "dirtbike": dirtbike("dirtbike", "orange", "charcoal", 1, "blue", "orange", "orange", "white", "white"),
        "atv": atv("atv", "yellow", "orange", "blue", "orange", "orange", "white", "white"),
    }
    out["ghost_bike"] = ghost(out["dirtbike"])
    for i, r in enumerate(RIVALS):
        name = "rival_bike_%d" % (i + 1)
        out[name] = reports_visibility(without_player_effects(dirtbike(name, *r)))
    return out


def write(path, data, compact=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(data, f, separators=(",", ":"))
        else:
            json.dump(data, f, indent=1)
        f.write("\n")


def check_maths():
    for e in [(10, 20, 30), (-80, 170, -5), (45, -120, 60), (89.9, 10, 0)]:
        a, b = qeuler(e), qeuler(euler(qeuler(e)))
        assert abs(abs(sum(x * y for x, y in zip(a, b))) - 1) < 1e-6, e


def main():
    check_maths()
    root = "assets"
    if not os.path.isdir(os.path.join(root, "templates")):
        sys.exit("run from the repository root")
    for name, model in models().items():
        write(os.path.join(root, "templates", name + ".json"), model)
    write(os.path.join(root, "anims", "rider.json"), {"clips": {n: clip_json(c) for n, c in CLIPS.items()}})
    lib_path = os.path.join(root, "materials.json")
    lib = {"materials": {}}
    if os.path.exists(lib_path):
        with open(lib_path) as f:
            lib = json.load(f)
    lib.setdefault("materials", {}).update(materials())
    write(lib_path, lib)
    print("wrote %d templates, %d clips, %d materials" % (len(models()), len(CLIPS), len(materials())))


if __name__ == "__main__":
    main()
