#!/usr/bin/env python3
"""Writes the level scenes assets/scenes/level_N.json from a short table.

Each level: a track, the sun and sky, the follow camera, the player's bike
on grid slot 1, the computer riders behind it, and the race set-up (mode,
bikes, lap end, HUD texts). Run from the repository root.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_services  # noqa: E402

# The waypoint that ends a lap: the track's waypoint count, i.e. back at the
# start line (waypoint 0) after the whole loop, so that every lap is the loop's
# full length. The builder logs the count ("track meadow_loop: ... waypoints").
TRACK_FINISH_WAYPOINT = {"meadow_loop": 162}

LEVELS = [
    # level, track, mode (race mode number), bikes, HUD texts (knock-out, time, position), jump button
    {"level": 1, "track": "meadow_loop", "mode": 1, "bikes": 5, "hud": (False, False, True), "jump": False},
    # Head to head: one rival.
    {"level": 2, "track": "meadow_loop", "mode": 0, "bikes": 2, "hud": (False, False, True), "jump": False},
    # Time trial: a five-rider race against the clock, 1 min 40 s to finish the lap.
    {"level": 3, "track": "meadow_loop", "mode": 4, "bikes": 5, "hud": (False, True, True), "jump": False, "volumes": ["Time"],
     "timer": {"min": 1, "sec": 40, "monosec": 0, "reintiliazetheValueofSec": 59, "level_wise_minute_Flag": True}},
    # Knock-out: five riders, three checkpoint stretches; the last to reach each is out.
    {"level": 4, "track": "meadow_loop", "mode": 2, "bikes": 5, "hud": (True, False, True), "jump": False,
     "volumes": ["CheckPoint", "CheckPointEnd"]},
    # Nitro: speed pickups on the start straight and before the last straight.
    {"level": 5, "track": "meadow_loop", "mode": 3, "bikes": 5, "hud": (False, False, True), "jump": False,
     "volumes": ["Speed"]},
    # Obstacle jumps: two hurdles to jump, with the jump-only pickups just past them.
    {"level": 6, "track": "meadow_loop", "mode": 5, "bikes": 5, "hud": (False, False, True), "jump": True,
     "volumes": ["JumpCollider", "EnemyJump", "TimeJump", "SpeedJump"]},
]

WHEEL_Y = 0.6      # metres above the ground: the wheels' suspension mounts
CHASSIS_Y = 0.75   # metres: the chassis box's centre


def ref(path):
    return {"ref": path}


def bike(name, template, tag, slot, extra, top_speed=35):
    return {
        "name": name, "tag": tag, "template": template,
        "components": [
            {"type": "GridSlot", "fields": {"slot": slot}},
            {"type": "Rigidbody", "fields": {"mass": 150}},
            {"type": "BoxCollider", "fields": {"size": [0.4, 0.6, 1.6], "center": [0, CHASSIS_Y, 0], "friction": 0.4}},
            {"type": "CarController", "fields": {
                "topSpeed": top_speed, "farAheadTopSpeed": top_speed - 6, "farBehindTopSpeed": top_speed + 6,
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
        {"type": "HitWalls", "fields": {"exp": {"template": "explosion"}}},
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
    def shape(part, mesh, material, at, size):
        return {"name": part, "position": at, "scale": size,
                "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "materials": [material]}}]}
    # The thrown-off rider, lying beside the bike; shown while the rider is down.
    rival["children"].append({"name": "ThrownRider", "active": False, "position": [1.4, 0.15, -0.3],
                              "rotation": [0, 0, 90], "children": [
                                  shape("Suit", "capsule", "bike_white", [0, 0, 0], [0.3, 0.45, 0.25]),
                                  shape("Helmet", "sphere", paint, [0, 0.6, 0], [0.3, 0.3, 0.3])]})
    return rival


def level(entry):
    n, bikes = entry["level"], entry["bikes"]
    ko, time, pos = entry["hud"]
    objects = [
        {"name": "Track", "components": [{"type": "TrackBuilder", "fields": {
            "track": entry["track"],
            "leaveOut": left_out_volumes(entry)}}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        {"name": "RaceSetup", "components": [
            {"type": "VehicleSelection", "fields": {
                "atvFlag": False, "dirtbike": ref("PlayerCar"), "autoCamScript": ref("CameraRig"),
                "total_bikes": bikes, "levelFinishedPointNum": TRACK_FINISH_WAYPOINT[entry["track"]]}},
            {"type": "buttoninput"},
            {"type": "buttoninput1", "fields": {
                "oneNumber": "count_1", "twoNumber": "count_2", "threeNumber": "count_3", "go": "count_go",
                "ting": "countdown_tick", "tong": "countdown_go"}},
            {"type": "positiontracker1"}]},
        crash_alert(),
        level_title(),
    ]
    if "timer" in entry:
        objects.append({"name": "RaceTimer", "components": [
            {"type": "TimeScript", "fields": dict(entry["timer"], timePopUpLabel={"template": "time_bonus_label"})}]})
    player = bike("PlayerCar", "dirtbike", "Player", 1,
                  [{"type": "CarUserControl"}, {"type": "HitWayPoint"},
                   {"type": "PlayerJump", "fields": {"jumpEffect": {"template": "jump_dust"}}},
                   {"type": "AnimationPlaying", "fields": {"mainCamera": ref("CameraRig")}},
                   {"type": "NewFeatures", "fields": {
                       "selectLevelName": entry["mode"], "jumpButton": entry["jump"],
                       "display_knockOut": ko, "display_Time": time, "display_Position": pos}}])
    crash_on_bike, crash_in_scene = player_crash()
    player["components"] += crash_on_bike
    objects += crash_in_scene
    player["active"] = False  # the race set-up switches the chosen bike on
    player["children"].append(PLAYER_COLLIDER)
    objects.append(player)
    add_cameras(objects, player)
    for i in range(1, bikes):
        objects.append(rival_crashes(bike("ComputerCar-%d" % i, "rival_bike_%d" % i, "opponents", i + 1,
                                          [{"type": "CarAIControl", "fields": {"brakeCondition": 1}},  # slow for the bends ahead
                                           {"type": "AnimationController", "fields": {
                                               "jumpEffect": {"template": "jump_dust"}}}],
                                          top_speed=33 + (i % 3)), i - 1))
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


def add_cameras(objects, player):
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
    objects.append({"name": "IntroCameras", "components": [{"type": "GridSlot", "fields": {"slot": 1, "lift": 0}}],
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


if __name__ == "__main__":
    for entry in LEVELS:
        with open("assets/scenes/level_%d.json" % entry["level"], "w", encoding="utf-8") as f:
            json.dump(level(entry), f, indent=1)
            f.write("\n")
