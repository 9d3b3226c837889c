#!/usr/bin/env python3
"""Writes the level scenes assets/scenes/level_N.json from a short table.

Each level: a track, the sun and sky, the follow camera, the player's bike
on grid slot 1, the computer riders behind it, and the race set-up (mode,
bikes, lap end, HUD texts). Run from the repository root.
"""
import json

# The waypoint that ends a lap: the one at the track's finish line (waypoints
# are laid every 10 m from the start line).
TRACK_FINISH_WAYPOINT = {"meadow_loop": 150}

LEVELS = [
    # level, track, mode (race mode number), bikes, HUD texts (knock-out, time, position), jump button
    {"level": 1, "track": "meadow_loop", "mode": 1, "bikes": 5, "hud": (False, False, True), "jump": False},
    # Head to head: one rival.
    {"level": 2, "track": "meadow_loop", "mode": 0, "bikes": 2, "hud": (False, False, True), "jump": False},
    # Time trial: a five-rider race against the clock, 1 min 40 s to finish the lap.
    {"level": 3, "track": "meadow_loop", "mode": 4, "bikes": 5, "hud": (False, True, True), "jump": False,
     "timer": {"min": 1, "sec": 40, "monosec": 0, "reintiliazetheValueofSec": 59, "level_wise_minute_Flag": True}},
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


def level(entry):
    n, bikes = entry["level"], entry["bikes"]
    ko, time, pos = entry["hud"]
    objects = [
        {"name": "Track", "components": [{"type": "TrackBuilder", "fields": {"track": entry["track"]}}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        {"name": "CameraRig", "components": [{"type": "AutoCam"}],
         "children": [{"name": "Main Camera", "tag": "MainCamera",
                       "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 900}},
                                      {"type": "AudioListener"}]}]},
        {"name": "RaceSetup", "components": [
            {"type": "VehicleSelection", "fields": {
                "atvFlag": False, "dirtbike": ref("PlayerCar"), "autoCamScript": ref("CameraRig"),
                "total_bikes": bikes, "levelFinishedPointNum": TRACK_FINISH_WAYPOINT[entry["track"]]}},
            {"type": "buttoninput"},
            {"type": "buttoninput1", "fields": {
                "oneNumber": "count_1", "twoNumber": "count_2", "threeNumber": "count_3", "go": "count_go",
                "ting": "countdown_tick", "tong": "countdown_go"}},
            {"type": "positiontracker1"}]},
    ]
    if "timer" in entry:
        objects.append({"name": "RaceTimer", "components": [
            {"type": "TimeScript", "fields": dict(entry["timer"], timePopUpLabel={"template": "time_bonus_label"})}]})
    player = bike("PlayerCar", "dirtbike", "Player", 1,
                  [{"type": "CarUserControl"}, {"type": "HitWayPoint"},
                   {"type": "AnimationPlaying", "fields": {"mainCamera": ref("CameraRig")}},
                   {"type": "NewFeatures", "fields": {
                       "selectLevelName": entry["mode"], "jumpButton": entry["jump"],
                       "display_knockOut": ko, "display_Time": time, "display_Position": pos}}])
    player["active"] = False  # the race set-up switches the chosen bike on
    objects.append(player)
    for i in range(1, bikes):
        objects.append(bike("ComputerCar-%d" % i, "rival_bike_%d" % i, "opponents", i + 1,
                            [{"type": "CarAIControl"}, {"type": "AnimationController"}], top_speed=33 + (i % 3)))
    return {"objects": objects}


if __name__ == "__main__":
    for entry in LEVELS:
        with open("assets/scenes/level_%d.json" % entry["level"], "w", encoding="utf-8") as f:
            json.dump(level(entry), f, indent=1)
            f.write("\n")
