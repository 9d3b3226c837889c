#!/usr/bin/env python3
"""Writes assets/scenes/Essential.json: the race monitor's overlay.

The overlay is laid out for a 1280 x 720 reference screen; anchors keep each
panel at its edge or centre on other sizes. Run from the repository root.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_services  # noqa: E402


def rect(anchor=(0.5, 0.5), pivot=None, pos=(0, 0), size=(100, 100), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                      "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
                                                      "sizeDelta": [0, 0]}}
    p = pivot if pivot else anchor
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": list(p), "anchoredPosition": list(pos),
                                                  "sizeDelta": list(size)}}


def image(color, panel=False, border=0, radius=14, shadow=0):
    f = {"color": color}
    if panel:
        f.update({"shape": 1, "borderWidth": border, "radius": radius, "shadow": shadow})
    return {"type": "Image", "fields": f}


def text(s, size=28, bold=False, color="#ffffff", align=4, shadow="#00000000"):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "bold": bold, "color": color,
                                       "alignment": align, "shadowColor": shadow}}


def obj(name, *components, children=None, active=True):
    o = {"name": name, "components": list(components)}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def localized(key, fmt=None, upper=False):
    """Shows table entry `key` in the chosen language (see LocalizedText)."""
    f = {"key": key}
    if fmt:
        f["format"] = fmt
    if upper:
        f["upperCase"] = True
    return {"type": "LocalizedText", "fields": f}


def label(name, s, fs=28, bold=False, color="#ffffff", align=4, key=None, fmt=None, upper=False,
          shadow="#00000066", **kw):
    comps = [rect(**kw), text(s, fs, bold, color, align, shadow)]
    if key:
        comps.append(localized(key, fmt, upper))
    return obj(name, *comps)


def panel(name, title, pos=(0, 0), size=(560, 380), children=(), color="#16203ae0", key=None):
    kids = [label("Title", title, 44, True, pos=(0, -36), size=(size[0] - 40, 60), anchor=(0.5, 1), key=key)]
    kids.extend(children)
    return obj(name, rect(pos=pos, size=size), image(color, panel=True, border=3, radius=22, shadow=12),
               children=kids)


def door(anchor_min, anchor_max, pivot, width=0):
    """A rectangle spread between two anchors (a door, or a stripe `width` wide along its edge)."""
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                  "pivot": list(pivot), "anchoredPosition": [0, 0],
                                                  "sizeDelta": [width, 0]}}


def held(color):
    """The colour a numbered button is tinted while held: its own, lightened."""
    rgb = [int(color[i:i + 2], 16) for i in (1, 3, 5)]
    light = "".join("%02x" % (c + (255 - c) * 35 // 100) for c in rgb)
    return "#" + light + (color[7:9] if len(color) > 7 else "")


def responder(number, color):
    """A numbered button (see ButtonResponder): 3 home, 4 look-back, 5 pause,
    6 resume, 7 restart, 8 next level, 11 jump, 100 close the alert."""
    return {"type": "ButtonResponder", "fields": {"buttonNumber": number, "heldColor": held(color)}}


def button(name, caption, pos, size=(220, 64), color="#ff7a1a", number=None, key=None):
    comps = [rect(pos=pos, size=size), image(color, panel=True, border=2, radius=18, shadow=6)]
    if number is not None:
        comps.append(responder(number, color))
    return obj(name, *comps, children=[label("Caption", caption, 28, True, stretch=True, key=key)])


# Texts straight over the race (no panel behind them) get a darker shadow, so
# they read on snow and sunlit sand as well as on the sky.
OVER_THE_RACE = "#000000c0"


def hud():
    # The numbered buttons hit-test a rectangle centred on their position, so
    # they keep the centre pivot and are placed by their centres.
    return obj("GameplayInterface", rect(stretch=True), children=[
        obj("PositionPanel", rect(anchor=(0, 1), pivot=(0, 1), pos=(20, -20), size=(260, 84)),
            image("#16203ac0", panel=True, border=2, radius=16, shadow=6), children=[
                label("PositionValue", "Pos : 1 / 5", 36, True, stretch=True)]),
        label("TimeText", "", 40, True, pos=(0, -20), size=(480, 56), anchor=(0.5, 1), shadow=OVER_THE_RACE),
        label("LevelName", "Race", 26, True, "#ffcb2e", pos=(0, -84), size=(420, 34), anchor=(0.5, 1), shadow=OVER_THE_RACE),
        # Under the countdown: the level title drops in above it at the same time.
        label("LevelNum", "Level 1", 56, True, pos=(0, -175), size=(600, 80), shadow=OVER_THE_RACE),
        obj("OneTwoThreeGo", rect(pos=(0, -10), size=(220, 220)),
            {"type": "RawImage", "fields": {"color": "#ffcb2e", "texture": "count_1"}}, active=False),
        label("DisTime", "Time : 00:00:00", 26, True, align=5, pos=(-24, -220), size=(360, 40), anchor=(1, 1), pivot=(1, 0.5), shadow=OVER_THE_RACE),
        label("DisKnockOut", "", 26, True, align=5, pos=(-24, -130), size=(360, 40), anchor=(1, 1), pivot=(1, 0.5), shadow=OVER_THE_RACE),
        label("DisPosition", "Pos : 1/5", 26, True, align=5, pos=(-24, -175), size=(360, 40), anchor=(1, 1), pivot=(1, 0.5), shadow=OVER_THE_RACE),
        obj("PauseButton", rect(anchor=(1, 1), pivot=(0.5, 0.5), pos=(-62, -62), size=(84, 84)),
            image("#16203ac0", panel=True, border=2, radius=42, shadow=6), responder(5, "#16203ac0"), children=[
                obj("BarLeft", rect(pos=(-11, 0), size=(12, 36)), image("#ffffff")),
                obj("BarRight", rect(pos=(11, 0), size=(12, 36)), image("#ffffff"))]),
        obj("JumpButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), pos=(-115, 115), size=(150, 150)),
            {"type": "RawImage", "fields": {"color": "#21c7b0f0", "texture": "disc"}},
            {"type": "ButtonResponder", "fields": {"buttonNumber": 11}}, children=[
                label("JumpCaption", "JUMP", 32, True, stretch=True, key="JUMP")]),
        obj("LookBackButton", rect(anchor=(1, 0), pivot=(0.5, 0.5), pos=(-95, 265), size=(110, 110)),
            image("#16203ac0", panel=True, border=2, radius=55, shadow=6), responder(4, "#16203ac0"), children=[
                label("LookBackCaption", "REAR", 22, True, stretch=True, key="REAR")]),
        # The brake drives the "Vertical" axis to -1 while held and lets go at once.
        obj("BrakeButton", rect(anchor=(0, 0), pivot=(0.5, 0.5), pos=(115, 115), size=(150, 150)),
            image("#f03e3ee0", panel=True, border=3, radius=75, shadow=8),
            {"type": "AxisTouchButton111", "fields": {"axisName": "Vertical", "axisValue": -1,
                                                      "responseSpeed": 1000, "returnToCentreSpeed": 2000,
                                                      "heldColor": "#ff9a8a"}}, children=[
                label("BrakeCaption", "BRAKE", 30, True, stretch=True, key="BRAKE")]),
        # Under the place, clear of the banner at the bottom and the mode's texts on the right.
        obj("SpeedReadout", rect(anchor=(0, 1), pivot=(0, 1), pos=(20, -116), size=(260, 100)),
            image("#16203ac0", panel=True, border=2, radius=16, shadow=6),
            {"type": "SpeedReadout", "fields": {
                "captionText": {"ref": "Overlay/GameplayInterface/SpeedReadout/SpeedCaption"},
                "valueText": {"ref": "Overlay/GameplayInterface/SpeedReadout/SpeedValue"}}}, children=[
                label("SpeedCaption", "Speed", 22, True, "#ffcb2e", pos=(0, -8), size=(220, 28), anchor=(0.5, 1)),
                label("SpeedValue", "0 km/hr", 36, True, pos=(0, 12), size=(220, 44), anchor=(0.5, 0))]),
    ])


def alert(name):
    """An alert pop-up: the monitor's heading and description (AkTextUpdater 101 and 102) and OK."""
    def live(label_name, number, fs, bold, pos, size):
        return obj(label_name, rect(pos=pos, size=size), text("", fs, bold, "#ffffff", 4, "#00000066"),
                   {"type": "AkTextUpdater", "fields": {"number": number}})
    return obj(name, rect(size=(720, 340)), image("#16203ae0", panel=True, border=3, radius=22, shadow=12), children=[
        live("Heading", 101, 40, True, (0, 95), (660, 60)),
        live("Description", 102, 28, False, (0, 5), (660, 110)),
        button("Ok", "OK", (0, -115), size=(260, 64), number=100, key="OK")])


def result_panel(name, color, size, children, stars=False):
    """A result panel driven by GameOver: the typed heading, the blinking
    description and, on the win panel, the stars, times and best-time badge."""
    base = "Overlay/" + name + "/"
    fields = {"headingLabel": {"ref": base + "Heading"}, "descriptionLabel": {"ref": base + "Description"},
              "tickSound": "ui_click", "hitSound": "countdown_go"}
    if stars:
        fields.update({"timeTaken": {"ref": base + "TimeTaken"}, "timeBest": {"ref": base + "TimeBest"},
                       "star_1": {"ref": base + "Star1"}, "star_2": {"ref": base + "Star2"},
                       "star_3": {"ref": base + "Star3"}, "bestTimeBadge": {"ref": base + "BestBadge"}})
    top = size[1] / 2
    kids = [label("Heading", "", 56, True, "#ffcb2e", pos=(0, top - 60), size=(size[0] - 40, 70)),
            label("Description", "", 32, True, pos=(0, top - 118), size=(size[0] - 40, 44))] + children
    return obj(name, rect(size=size), image(color, panel=True, border=3, radius=22, shadow=12),
               {"type": "GameOver", "fields": fields}, children=kids)


def win_panel():
    def star(n, x, y, s):
        return obj("Star%d" % n, rect(pos=(x, y), size=(s, s)),
                   {"type": "RawImage", "fields": {"color": "#ffcb2e", "texture": "star"}})

    def stat(number, x, y):
        return obj("Stat%d" % number, rect(pos=(x, y), size=(390, 34)),
                   text("", 22, False, "#ffffff", 4, "#00000066"),
                   {"type": "AkTextUpdater", "fields": {"number": number}})
    return result_panel("GameWinMenu", "#1d5a3ae8", (820, 620), stars=True, children=[
        obj("StarSlots", rect(pos=(0, 100), size=(330, 100)), children=[
            obj("Slot%d" % n, rect(pos=(x, y), size=(s, s)),
                {"type": "RawImage", "fields": {"color": "#0b1222a0", "texture": "star"}})
            for n, x, y, s in ((1, -110, -5, 84), (2, 0, 5, 100), (3, 110, -5, 84))]),
        star(1, -110, 95, 84), star(2, 0, 105, 100), star(3, 110, 95, 84),
        label("TimeTaken", "", 30, True, pos=(0, 20), size=(740, 40)),
        label("TimeBest", "", 24, False, pos=(0, -32), size=(740, 64)),
        obj("BestBadge", rect(pos=(285, 110), size=(170, 54)),
            image("#ffcb2e", panel=True, border=2, radius=27, shadow=6), children=[
                label("Caption", "New Best!", 24, True, "#16203a", stretch=True, key="NEW_BEST")]),
        stat(13, -200, -95), stat(14, 200, -95), stat(15, -200, -130), stat(16, 200, -130), stat(17, 0, -165),
        button("Home", "Home", (-250, -245), size=(210, 64), color="#9b5de5", number=3, key="HOME"),
        button("Replay", "Restart", (0, -245), size=(210, 64), color="#2f80ed", number=7, key="RESTART"),
        button("Next", "Next", (250, -245), size=(210, 64), number=8, key="NEXT"),
    ])


def lose_panel():
    return result_panel("GameLooseMenu", "#6b1d24e8", (720, 380), children=[
        button("Retry", "Retry", (140, -120), size=(240, 64), number=7, key="RETRY"),
        button("Home", "Home", (-140, -120), size=(240, 64), color="#9b5de5", number=3, key="HOME")])


def essential():
    full = dict(stretch=True)
    # The canvas fits the 1280 x 720 layout to any screen, on every resize.
    overlay = obj("Overlay", {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"sortingOrder": 10, "referenceResolution": [1280, 720]}},
        {"type": "Monitor", "fields": {
            "loadingBg": {"ref": "Overlay/LoadingBg"}, "loadingText": {"ref": "Overlay/LoadingBg/LoadingText"},
            "blackBg": {"ref": "Overlay/BlackBg"}, "responseAlert": {"ref": "Overlay/ResponseAlert"},
            "responseAlert222": {"ref": "Overlay/ResponseAlert222"},
            "gameplayInterface": {"ref": "Overlay/GameplayInterface"}, "pauseMenu": {"ref": "Overlay/PauseMenu"},
            "gameWinMenu": {"ref": "Overlay/GameWinMenu"}, "gameLooseMenu": {"ref": "Overlay/GameLooseMenu"},
            "wrongWay": {"ref": "Overlay/WrongWay"}, "isFrameHorizontal": True,
            "saveNotice": {"ref": "Overlay/SaveNotice"},
            "leftFrame": {"ref": "Overlay/LeftFrame"}, "rightFrame": {"ref": "Overlay/RightFrame"},
            "textLevelNum": {"ref": "Overlay/GameplayInterface/LevelNum"},
            "jumpButton": {"ref": "Overlay/GameplayInterface/JumpButton"},
            "textLevelName": {"ref": "Overlay/GameplayInterface/LevelName"},
            "textDisTime": {"ref": "Overlay/GameplayInterface/DisTime"},
            "textDisKnockOut": {"ref": "Overlay/GameplayInterface/DisKnockOut"},
            "textDisPosition": {"ref": "Overlay/GameplayInterface/DisPosition"},
            "confettiCentre": {"template": "confetti_centre"},
            "confettiSides": {"template": "confetti_side"}}},
        {"type": "FocusPause"},
        {"type": "KeyboardShortcuts"},
        children=[
            hud(),
            label("WrongWay", "WRONG WAY!", 72, True, "#f03e3e", pos=(0, 120), size=(1000, 100), key="WRONG_WAY",
                  fmt="{}!", upper=True),
            obj("BlackBg", rect(**full), image("#000000a0")),
            panel("PauseMenu", "Paused", key="PAUSED", children=[
                button("Resume", "Resume", (0, 40), size=(300, 64), number=6, key="RESUME"),
                button("Restart", "Restart", (0, -40), size=(300, 64), color="#2f80ed", number=7, key="RESTART"),
                button("Home", "Home", (0, -120), size=(300, 64), color="#9b5de5", number=3, key="HOME")]),
            win_panel(),
            lose_panel(),
            alert("ResponseAlert"),
            alert("ResponseAlert222"),
            # Each door covers its half of the screen, whatever its shape; closed,
            # both meet at the centre.
            obj("LeftFrame", door((0, 0), (0.5, 1), (1, 0.5)), image("#2b2d36"),
                children=[obj("Stripe", door((1, 0), (1, 1), (1, 0.5), width=18), image("#ffcb2e"))]),
            obj("RightFrame", door((0.5, 0), (1, 1), (0, 0.5)), image("#2b2d36"),
                children=[obj("Stripe", door((0, 0), (0, 1), (0, 0.5), width=18), image("#ffcb2e"))]),
            obj("LoadingBg", rect(**full), image("#101726"), children=[
                obj("LoadingText", rect(pos=(0, 0), size=(800, 80)), text("Loading...", 48, True, "#ffffff", 4, "#00000066"),
                    {"type": "AkTextUpdater", "fields": {"number": 2}})]),
            # Over everything, small, along the top edge (the ad banner keeps the bottom); shown only while saving fails.
            obj("SaveNotice", rect(anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(640, 30)),
                text("Progress is not being saved", 22, True, "#ffcb2e", 4, "#000000c0"),
                localized("SAVE_NOTICE"), active=False),
        ])
    # Confetti spawn points in screen pixels: the centre one throws straight
    # up from below the middle, the side ones from the lower corners inwards.
    def point(name, anchor, roll):
        return {"name": name, "rotation": [0, 0, roll], "components": [
            rect(anchor=anchor, size=(10, 10)), {"type": "ParticleSpawnPoint"}]}
    overlay["children"] += [point("particle_spwanpoint", (0.5, 0.25), 0),
                            point("particle_left_spwanpoint", (0.08, 0.1), -25),
                            point("particle_right_spwanpoint", (0.92, 0.1), 25)]
    music = {"name": "MusicPlayer", "components": [{"type": "MusicPlayingScript", "fields": {
        "bgMusic": "music_menu", "blastEffect": "crash", "buttonEffect": "ui_click"}}]}
    return {"objects": [overlay, music] + make_services.essential_objects()}


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/scenes/Essential.json"
    with open(out, "w", encoding="utf-8") as f:
        json.dump(essential(), f, ensure_ascii=False, indent=1)
        f.write("\n")
