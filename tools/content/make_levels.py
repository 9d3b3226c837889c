#!/usr/bin/env python3
"""Writes the level scenes assets/scenes/level_N.json from a short table.

Each level: a track, the sun and sky, the follow camera, the player's bike
on grid slot 1, the computer riders behind it, and the race set-up (mode,
bikes, lap end, HUD texts). Run from the repository root.
"""
import functools
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_services  # noqa: E402
import make_tracks  # noqa: E402

# Environments: the sun, the sky, the ambient light and the fog of a level.
ENVIRONMENTS = {
    "meadow": {"sun": [48, -35, 0], "light": "#fff3dc", "intensity": 0.8, "sky": {
        "skyZenith": "#4f9be8", "skyHorizon": "#d8ecf8", "ambientSky": "#a9c3e6", "ambientGround": "#8c7a66",
        "ambientIntensity": 0.62, "fog": True, "fogColor": "#d8ecf8", "fogStart": 90, "fogEnd": 650}},
    # Desert canyon: a high, hot sun and a dusty haze.
    "desert": {"sun": [62, 25, 0], "light": "#fff0d2", "intensity": 0.92, "sky": {
        "skyZenith": "#3a7fd0", "skyHorizon": "#f2dcb2", "ambientSky": "#d8c4a0", "ambientGround": "#b08a5a",
        "ambientIntensity": 0.6, "fog": True, "fogColor": "#ead6b0", "fogStart": 70, "fogEnd": 560}},
    # Snow pass: overcast, cold light, the far slopes lost in the mist.
    "snow": {"sun": [35, 140, 0], "light": "#e6eeff", "intensity": 0.62, "sky": {
        "skyZenith": "#8da7c4", "skyHorizon": "#e3eaf1", "ambientSky": "#c7d4e4", "ambientGround": "#aab4c0",
        "ambientIntensity": 0.8, "fog": True, "fogColor": "#dde5ee", "fogStart": 40, "fogEnd": 360}},
    # Coast at sunset: a low orange sun, a violet sky.
    "coast": {"sun": [14, 120, 0], "light": "#ffb47c", "intensity": 0.9, "sky": {
        "skyZenith": "#3a4c8c", "skyHorizon": "#ff9c64", "ambientSky": "#b48aa0", "ambientGround": "#7a6050",
        "ambientIntensity": 0.66, "fog": True, "fogColor": "#eea07a", "fogStart": 80, "fogEnd": 700}},
}

# Race modes: head to head 0, five-rider race 1, knock-out 2, nitro 3, time trial 4, obstacle jumps 5.
H2H, RACE, KNOCK_OUT, NITRO, TIME_TRIAL, JUMPS = 0, 1, 2, 3, 4, 5

# What a mode keeps of its track's race volumes, its HUD texts (knock-out,
# time, position) and whether it has the jump button. The place is always in
# the HUD's top panel, so no mode repeats it in a text slot; every race shows
# its clock there instead.
MODES = {
    H2H: {"volumes": [], "hud": (False, True, False), "jump": False, "bikes": 2},
    RACE: {"volumes": [], "hud": (False, True, False), "jump": False, "bikes": 5},
    KNOCK_OUT: {"volumes": ["CheckPoint", "CheckPointEnd"], "hud": (True, True, False), "jump": False, "bikes": 5},
    NITRO: {"volumes": ["Speed"], "hud": (False, True, False), "jump": False, "bikes": 5},
    # Alone against the clock.
    TIME_TRIAL: {"volumes": ["Time"], "hud": (False, True, False), "jump": False, "bikes": 1},
    JUMPS: {"volumes": ["JumpCollider", "EnemyJump", "TimeJump", "SpeedJump"], "hud": (False, True, False),
            "jump": True, "bikes": 5},
}

# The thirty levels, easiest first: (track, mode, laps, player's grid slot,
# time trial limit in seconds (the autopilot's clean run, less the four time
# tokens of 5 s it picks up, plus a margin of about 3 s: two crashes cost
# more than that), pace: metres per second on the riders' top
# speeds). The riders' pace rises with the level number (see rider_tuning);
# the pace column evens out what a track gives them (the tight frost ring
# suits them more than the autopilot). Grid slots: 1 pole, 2 and 3 a row behind, 4 and 5 the
# back row.
LEVEL_TABLE = [
    ("meadow_loop", RACE, 1, 3, None, -0.6),
    ("meadow_loop", H2H, 1, 2, None, -0.6),
    ("meadow_downs", TIME_TRIAL, 1, 3, 53, -0.6),
    ("meadow_loop", KNOCK_OUT, 1, 3, None, -0.8),
    ("meadow_downs", NITRO, 1, 3, None, -0.6),
    ("meadow_loop", JUMPS, 1, 3, None, -0.6),
    ("mesa_sprint", RACE, 1, 4, None, 0),
    ("harbour_bay", H2H, 1, 2, None, 0),
    ("mesa_sprint", NITRO, 1, 4, None, 0),
    ("harbour_bay", TIME_TRIAL, 1, 4, 48, -0.4),
    ("canyon_run", JUMPS, 1, 4, None, 0),
    ("dune_loop", KNOCK_OUT, 1, 4, None, -0.2),
    ("frost_ring", RACE, 2, 4, None, -1.4),
    ("alpine_pass", H2H, 1, 2, None, 0),
    ("dune_loop", TIME_TRIAL, 1, 4, 40, 0),
    ("canyon_run", NITRO, 1, 5, None, 0),
    ("harbour_bay", KNOCK_OUT, 1, 5, None, -0.6),
    ("alpine_pass", JUMPS, 1, 5, None, 0),
    ("cliff_road", RACE, 1, 5, None, 0),
    ("meadow_downs", H2H, 2, 2, None, 0),
    ("canyon_run", TIME_TRIAL, 1, 5, 57, 0),
    ("cliff_road", KNOCK_OUT, 1, 5, None, 0),
    ("harbour_bay", NITRO, 2, 5, None, 0),
    ("mesa_sprint", JUMPS, 2, 5, None, -0.4),
    ("alpine_pass", RACE, 1, 5, None, 0),
    ("frost_ring", H2H, 2, 2, None, -3.4),
    ("cliff_road", TIME_TRIAL, 1, 5, 63, 0),
    ("meadow_downs", KNOCK_OUT, 1, 5, None, 0),
    ("dune_loop", NITRO, 2, 5, None, 0),
    ("cliff_road", JUMPS, 2, 5, None, 0),
]


# A track's drawing and waypoints are worked out once, however many levels ride it.
@functools.lru_cache(maxsize=None)
def _track(name):
    if name == "meadow_loop":
        return make_tracks.MEADOW_LOOP
    t = next(t for t in make_tracks.TRACKS if t["file"] == name)
    return make_tracks.drawn_track(t)[0]


@functools.lru_cache(maxsize=None)
def _finish(name):
    return make_tracks.waypoint_count(_track(name)["points"])


def level_entries():
    out = []
    for i, (track, mode, laps, slot, limit, pace) in enumerate(LEVEL_TABLE):
        data = _track(track)
        m = MODES[mode]
        e = {"level": i + 1, "track": track, "theme": data["theme"], "mode": mode, "bikes": m["bikes"],
             "hud": m["hud"], "jump": m["jump"], "volumes": m["volumes"], "laps": laps, "slot": slot, "pace": pace,
             # The lap ends back on the start line: the track's waypoint count.
             "finish": _finish(track)}
        if limit:
            e["timer"] = {"min": limit // 60, "sec": limit % 60, "monosec": 0, "reintiliazetheValueofSec": 59,
                          "level_wise_minute_Flag": True, "laps": laps}
        out.append(e)
    return out


def rider_tuning(level, rider, pace=0.0):
    """The scene values of computer rider `rider` (1..4) in `level` (1..30): harder further down the list."""
    d = (level - 1) / (len(LEVEL_TABLE) - 1)
    spread = (0.6, -0.3, 0.2, -0.6)[rider - 1]
    top = 33.8 + 1.5 * d + spread + pace
    return {
        "topSpeed": round(top, 2),
        "farAheadTopSpeed": round(top - (5.0 - 2.0 * d), 2),   # a rider far ahead of the player eases off
        "farBehindTopSpeed": round(top + 4.0 + 1.5 * d, 2),    # one far behind pushes
        "accelSensitivity": round(0.2 + 0.15 * d, 3),
        "cautiousMaxAngle": round(55 + 8 * d, 1),
        "lateralWanderDistance": round(1.2 + 1.4 * d, 2),  # early riders keep to their line
    }


WHEEL_Y = 0.6      # metres above the ground: the wheels' suspension mounts
CHASSIS_Y = 0.75   # metres: the chassis box's centre


def ref(path):
    return {"ref": path}


def bike(name, template, tag, slot, extra, tuning=None):
    t = dict(tuning or {"topSpeed": 35, "farAheadTopSpeed": 29, "farBehindTopSpeed": 41})
    return {
        "name": name, "tag": tag, "template": template,
        "components": [
            {"type": "GridSlot", "fields": {"slot": slot}},
            {"type": "Rigidbody", "fields": {"mass": 150}},
            {"type": "BoxCollider", "fields": {"size": [0.4, 0.6, 1.6], "center": [0, CHASSIS_Y, 0], "friction": 0.4}},
            {"type": "CarController", "fields": {
                "topSpeed": t["topSpeed"], "farAheadTopSpeed": t["farAheadTopSpeed"],
                "farBehindTopSpeed": t["farBehindTopSpeed"],
                "leanTarget": ref(name + "/Body"),
                "frontWheelModel": ref(name + "/WheelFront"), "rearWheelModel": ref(name + "/WheelRear")}},
            {"type": "WaypointProgressTracker"},
            {"type": "CarAudio"},
        ] + extra,
        "children": [
            {"name": "Front", "position": [0, WHEEL_Y, 0.68],
             "components": [{"type": "WheelCollider", "fields": {"radius": 0.3, "steers": True}}]},
            {"name": "Rear", "position": [0, WHEEL_Y, -0.64],
             "components": [{"type": "WheelCollider", "fields": {"radius": 0.3, "drives": True}}]},
        ],
    }


# The track's race volumes, and those a level keeps (the rest are left out):
# knock-out checkpoints only in knock-out races, hurdles only where the rider
# can jump, and each level's own pickups. The "WayPointWall" volumes that
# line the road are left out everywhere: inside them the wrong-way warning
# keeps quiet, and a rider turned round on the road should be warned.
RACE_VOLUMES = ["CheckPoint", "CheckPointEnd", "JumpCollider", "EnemyJump", "Speed", "SpeedJump", "Time", "TimeJump"]


def left_out_volumes(entry):
    return [v for v in RACE_VOLUMES if v not in entry.get("volumes", [])] + ["WayPointWall"]


def player_crash():
    """The player's crash, put-back and trigger rules, and the race scene's crash
    sound and knock-out announcement label."""
    on_bike = [
        {"type": "HitWalls", "fields": {"exp": {"template": "explosion"}, "root": ref("PlayerCar/ThrownRider")}},
        {"type": "RespawnPlayer", "fields": {
            "Car": ref("PlayerCar/Body"), "body": "bike_orange", "tyre": "bike_orange", "blast": "burnt"}},
        {"type": "PlayerFall"},
    ]
    scene = [
        {"name": "CrashSound", "components": [
            {"type": "AudioSource", "fields": {"playOnAwake": False}}, {"type": "CrashSound"}]},
        {"name": "KnockOutLabel", "components": [
            {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 5, "referenceResolution": [1280, 720]}},
            {"type": "ChangePlayerColor", "fields": {"label_knockOut": ref("KnockOutLabel/Label")}}],
         "children": [{"name": "Label", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                  "pivot": [0.5, 0.5], "anchoredPosition": [0, 60],
                                                  "sizeDelta": [900, 70]}},
             # A near-black shadow: the label crosses the horizon, over kerbs, grass and sky.
             {"type": "Text", "fields": {"text": "", "fontSize": 44, "bold": True, "color": "#ffcb2e",
                                         "alignment": 4, "shadowColor": "#000000e6"}}]}]},
    ]
    return on_bike, scene


def level_title():
    """The level's title that drops in from the top at the start (GuiTextUp_Down),
    laid out for a 480 x 320 screen and anchored at the bottom centre."""
    text = {"type": "Text", "fields": {"text": "", "fontSize": 44, "bold": True, "color": "#ffcb2e",
                                       "alignment": 4, "shadowColor": "#000000aa"}}
    title = {"name": "Title", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5],
                                             "anchoredPosition": [0, 330], "sizeDelta": [420, 70]}},
        text, {"type": "GuiTextUp_Down"}]}
    return {"name": "LevelTitleCanvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [title]}


def crash_alert():
    """The crash alert of a level (ButtonHandler): a panel above the overlay's
    closed doors with a riding tip and restart, continue and home buttons."""
    def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), stretch=False):
        a0, a1 = ([0, 0], [1, 1]) if stretch else (list(anchor), list(anchor))
        return {"type": "RectTransform", "fields": {"anchorMin": a0, "anchorMax": a1, "pivot": [0.5, 0.5],
                                                      "anchoredPosition": list(pos),
                                                      "sizeDelta": [0, 0] if stretch else list(size)}}

    def label(name, s, fs, key=None, **kw):
        comps = [rect(**kw), {"type": "Text", "fields": {
            "text": s, "fontSize": fs, "bold": True, "color": "#ffffff", "alignment": 4,
            "shadowColor": "#00000066"}}]
        if key:  # the text in the chosen language
            comps.append({"type": "LocalizedText", "fields": {"key": key}})
        return {"name": name, "components": comps}

    def panel(color, radius, border, shadow):
        return {"type": "Image", "fields": {"color": color, "shape": 1, "borderWidth": border,
                                            "radius": radius, "shadow": shadow}}

    def button(name, caption, key, x, color, held, action):
        fields = {"handler": ref("CrashAlertCanvas"), "action": action, "heldColor": held}
        return {"name": name, "components": [rect(pos=(x, -100), size=(184, 64)), panel(color, 18, 2, 6),
                                             {"type": "CrashAlertButton", "fields": fields}],
                "children": [label("Caption", caption, 28, key=key, stretch=True)]}

    # Three 184-wide buttons 210 apart: "Continue" keeps a margin inside its
    # button, and the outer ones 34 px inside the panel's edge.
    alert = {"name": "CrashAlert", "components": [rect(size=(680, 340)), panel("#16203a", 22, 3, 12)],
             "children": [
                 label("Title", "Crashed!", 44, key="CRASHED_TITLE", pos=(0, 116), size=(620, 60)),
                 label("HelpText", "", 28, pos=(0, 24), size=(640, 80)),
                 button("Restart", "Restart", "RESTART", -210, "#2f80ed", "#79adf3", "onRestart"),
                 button("Continue", "Continue", "RESUME", 0, "#ff7a1a", "#ffa765", "onContinue"),
                 button("Home", "Home", "HOME", 210, "#9b5de5", "#bf94ee", "onHome")]}
    return {"name": "CrashAlertCanvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 20, "referenceResolution": [1280, 720]}},
        {"type": "ButtonHandler", "fields": {"crashAlert": ref("CrashAlertCanvas/CrashAlert"),
                                             "helpText": ref("CrashAlertCanvas/CrashAlert/HelpText")}}],
        "children": [alert]}


# The player bike's contact volume: computer riders that touch it are knocked off (EnemyFall).
PLAYER_COLLIDER = {"name": "PlayerCollider", "tag": "PlayerCollider", "components": [
    {"type": "BoxCollider", "fields": {"size": [0.7, 0.7, 1.9], "center": [0, CHASSIS_Y + 0.05, 0], "isTrigger": True}}]}


def rival_crashes(rival, index):
    """A computer rider's wall crash, knock-off by the player, put-back out of view, catch-up and
    knock-out checkpoints (its model reports its visibility); `index` is its tracker's rider index."""
    name = rival["name"]
    with open("assets/templates/%s.json" % rival["template"], encoding="utf-8") as f:
        model = json.load(f)
    paint = next(p for p in model["children"] if p["name"] == "Body")["components"][0]["fields"]["materials"][0]
    rival["components"] += [
        {"type": "EnemyHitWalls", "fields": {
            "root": ref(name + "/ThrownRider"), "exp": {"template": "explosion"}, "Car": ref(name + "/Body"),
            "body": paint, "tyre": "bike_tyre", "blast": "burnt"}},
        {"type": "EnemyFall"},
        {"type": "SpawnEnemyBike", "fields": {"carIndex": index}},
    ]
    rival["children"].append(thrown_rider(paint))
    return rival


PLAYER_PAINT = "#ff7a1a"  # the player's bike and its marker on the progress bar
RIDER_PAINTS = {"bike_red": "#f03e3e", "bike_blue": "#2f80ed", "bike_teal": "#21c7b0", "bike_pink": "#f15bb5"}


def rival_paint(index):
    with open("assets/templates/rival_bike_%d.json" % index, encoding="utf-8") as f:
        model = json.load(f)
    return next(p for p in model["children"] if p["name"] == "Body")["components"][0]["fields"]["materials"][0]


def thrown_rider(paint):
    """The rider lying beside the bike, shown while the rider is off it."""
    def shape(part, mesh, material, at, size):
        return {"name": part, "position": at, "scale": size,
                "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "materials": [material]}}]}
    return {"name": "ThrownRider", "active": False, "position": [1.4, 0.15, -0.3], "rotation": [0, 0, 90],
            "children": [shape("Suit", "capsule", "bike_white", [0, 0, 0], [0.3, 0.45, 0.25]),
                         shape("Helmet", "sphere", paint, [0, 0.6, 0], [0.3, 0.3, 0.3])]}


def progress_bar(bikes):
    """The race progress bar down the left edge, between the speed panel and the brake button: one
    marker per rider, in its bike's colour (the computer riders' markers first, the player's last
    and on top)."""
    def marker(name, color, size):
        return {"name": name, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                                                 "anchoredPosition": [0, -140], "sizeDelta": [size, size]}},
            {"type": "Image", "fields": {"color": color, "shape": 1, "radius": size / 2, "borderWidth": 2,
                                         "shadow": 3}}]}
    markers = [marker("Rider%d" % i, RIDER_PAINTS[rival_paint(i)], 20) for i in range(1, 5)]
    markers.append(marker("Player", PLAYER_PAINT, 26))
    names = [m["name"] for m in markers]
    return {"name": "RaceProgress", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 4}}],
        "children": [{"name": "Bar", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0.5, 0.5],
                                                 "anchoredPosition": [44, -50], "sizeDelta": [12, 230]}},
            {"type": "Image", "fields": {"color": "#16203aa0", "shape": 1, "radius": 6, "borderWidth": 2}},
            {"type": "positiontracker1", "fields": {"CarColor": [ref("RaceProgress/Bar/" + n) for n in names]}}],
            "children": markers}]}


def ghost_rider():
    """The ghost race: the recorder of the player's run and the see-through rider of the level's best run
    (switched on by the recorder when a kept run is there to ride)."""
    return [{"name": "Ghost", "components": [{"type": "GhostRider", "fields": {
                "player": ref("PlayerCar"), "rider": ref("GhostRider")}}]},
            {"name": "GhostRider", "template": "ghost_bike", "active": False}]


def level(entry):
    n, bikes = entry["level"], entry["bikes"]
    ko, time, pos = entry["hud"]
    env = ENVIRONMENTS[entry["theme"]]
    objects = [
        {"name": "Track", "components": [{"type": "TrackBuilder", "fields": {
            "track": entry["track"],
            "leaveOut": left_out_volumes(entry)}}]},
        {"name": "Sun", "rotation": env["sun"], "components": [{"type": "Light", "fields": {
            "color": env["light"], "intensity": env["intensity"]}}]},
        {"name": "Sky", "components": [{"type": "RenderSettings", "fields": dict(env["sky"])}]},
        {"name": "RaceSetup", "components": [
            {"type": "VehicleSelection", "fields": {
                "atvFlag": False, "dirtbike": ref("PlayerCar"), "autoCamScript": ref("CameraRig"),
                "total_bikes": bikes, "levelFinishedPointNum": entry["finish"]}},
            {"type": "buttoninput", "fields": {"laps": entry["laps"]}},
            {"type": "buttoninput1", "fields": {
                "oneNumber": "count_1", "twoNumber": "count_2", "threeNumber": "count_3", "go": "count_go",
                "ting": "countdown_tick", "tong": "countdown_go"}}]},
        progress_bar(bikes),
        crash_alert(),
        level_title(),
    ]
    if "timer" in entry:
        objects.append({"name": "RaceTimer", "components": [
            {"type": "TimeScript", "fields": dict(entry["timer"], timePopUpLabel={"template": "time_bonus_label"})}]})
    player = bike("PlayerCar", "dirtbike", "Player", entry["slot"],
                  [{"type": "CarUserControl", "fields": {
                      "collisionSpark": {"template": "collision_sparks"},
                      "effect": ref("PlayerCar/effect"), "effect1": ref("PlayerCar/effect1"),
                      "riderModel": ref("PlayerCar/RiderMount")}},
                   {"type": "HitWayPoint"},
                   {"type": "PlayerJump", "fields": {"jumpEffect": {"template": "jump_dust"}}},
                   {"type": "AnimationPlaying", "fields": {"mainCamera": ref("CameraRig")}},
                   {"type": "NewFeatures", "fields": {
                       "selectLevelName": entry["mode"], "jumpButton": entry["jump"],
                       "display_knockOut": ko, "display_Time": time, "display_Position": pos}}])
    crash_on_bike, crash_in_scene = player_crash()
    player["components"] += crash_on_bike
    objects += crash_in_scene
    player["active"] = False  # the race set-up switches the chosen bike on
    player["children"] += [PLAYER_COLLIDER, thrown_rider("bike_orange")]
    objects.append(player)
    add_cameras(objects, player, entry["slot"])
    objects += ghost_rider()
    rival_slots = [s for s in range(1, 6) if s != entry["slot"]]
    for i in range(1, bikes):
        t = rider_tuning(n, i, entry["pace"])
        ai = {"brakeCondition": 1,  # slow for the bends ahead
              "accelSensitivity": t["accelSensitivity"], "cautiousMaxAngle": t["cautiousMaxAngle"],
              "lateralWanderDistance": t["lateralWanderDistance"]}
        objects.append(rival_crashes(bike("ComputerCar-%d" % i, "rival_bike_%d" % i, "opponents", rival_slots[i - 1],
                                          [{"type": "CarAIControl", "fields": ai},
                                           {"type": "AnimationController", "fields": {
                                               "jumpEffect": {"template": "jump_dust"}}}],
                                          t), i - 1))
    objects += make_services.level_objects()
    return {"objects": objects}


# ---- cameras: the race camera rig, the rear view and the intro fly-by ----
#
# Depths: the race camera draws first, the intro cameras over it while the
# countdown shows them, the rear view over both while the player looks back.
MAIN_CAMERA = "CameraRig/Main Camera"
RACE_FOV = 55      # degrees: the race camera settles here when slow
CAMERA_FAR = 900   # metres: until the intro ends, then the race camera sees everything


def camera(fov, depth, far=CAMERA_FAR):
    return {"type": "Camera", "fields": {"fieldOfView": fov, "farClip": far, "depth": depth}}


def add_cameras(objects, player, slot):
    """The follow rig with the race camera, the rear-view camera on the
    player's bike, and three intro cameras around the pole position."""
    sky = next(i for i, o in enumerate(objects) if o["name"] == "Sky")
    objects.insert(sky + 1, {"name": "CameraRig", "components": [{"type": "AutoCam"}], "children": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            camera(RACE_FOV, 0), {"type": "AudioListener"}, {"type": "RotateCamera"},
            {"type": "CameraControl", "fields": {
                "maincamera": ref(MAIN_CAMERA), "rearcamera": ref(player["name"] + "/RearCamera"),
                "RotateCameraScript": ref(MAIN_CAMERA)}}]}]})
    # Looking back over the rear wheel, a little down the road; full screen.
    player["children"].append({"name": "RearCamera", "active": False, "position": [0, 1.7, -1.0],
                               "rotation": [8, 180, 0], "components": [camera(60, 2, 600)]})
    # The intro cameras sit in the pole position's frame: x across the grid
    # (the other front-row bikes at -3 and +3), z along the road (the line 5
    # ahead, the second row 6 behind). Both gliding cameras move for the whole
    # countdown, shown or not: camera1 (shown 0..2 s) crosses the grid
    # head-on from x -4 to +4; camera2 (shown 2..4 s) closes in on the grid
    # from behind, 3 m a second along its view, so it is placed 6 m further
    # out than where it first shows. camera3 (4..5.8 s) circles the player
    # from the front round to behind, close enough that the neighbours stay
    # behind it, looking down so the rider fits the view.
    objects.append({"name": "IntroCameras", "components": [{"type": "GridSlot", "fields": {"slot": slot, "lift": 0}}],
                    "children": [
        {"name": "IntroCamera1", "position": [-4, 1.5, 9], "rotation": [6, 180, 0], "components": [camera(50, 1)]},
        {"name": "IntroCamera2", "active": False, "position": [9.75, 4.75, -20.2], "rotation": [12, -28, 0],
         "components": [camera(50, 1)]},
        {"name": "IntroCamera3", "active": False, "position": [0, 2.2, 2.2], "rotation": [44, 180, 0],
         "components": [camera(70, 1)]}]})
    for o in objects:
        for c in o["components"]:
            if c["type"] == "VehicleSelection":
                c["fields"]["cameraControlScript"] = ref(MAIN_CAMERA)
    for c in player["components"]:
        if c["type"] == "AnimationPlaying":
            c["fields"].update({
                "mainCamera": ref(MAIN_CAMERA), "camera1": ref("IntroCameras/IntroCamera1"),
                "camera2": ref("IntroCameras/IntroCamera2"), "camera3": ref("IntroCameras/IntroCamera3"),
                # camera1 slides across the grid (local -x: it faces back), camera2 pushes in (local +z).
                "keyCam1": 1, "camera1Time": 4, "keyCam2": 3, "camera2Time": 3})


COLLISION_SPARKS = {"name": "collision_sparks", "components": [{"type": "ParticleEffect", "fields": {
    "preset": "sparks", "burst": 40, "destroyWhenDone": True}}]}


def write_json(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write_json("assets/templates/collision_sparks.json", COLLISION_SPARKS)
    entries = level_entries()
    for entry in entries:
        write_json("assets/scenes/level_%d.json" % entry["level"], level(entry))
    with open("assets/scenes/build.json", encoding="utf-8") as f:
        build = json.load(f)
    levels = ["level_%d" % e["level"] for e in entries]
    others = [s for s in build["scenes"] if not s.startswith("level_")]
    at = build["scenes"].index("level_1") if "level_1" in build["scenes"] else len(others)
    build["scenes"] = others[:at] + levels + others[at:]
    with open("assets/scenes/build.json", "w", encoding="utf-8") as f:
        json.dump(build, f)
        f.write("\n")
