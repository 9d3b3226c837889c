#!/usr/bin/env python3
"""Writes the menu scenes: assets/scenes/FirstScene.json (the main menu with
its settings and statistics panels), AreaScene.json (the level strip),
LevelSelection.json (the level grid), HelpScene.json and Language.json.

Laid out for the 1280 x 720 reference screen of the race overlay, in its art
direction (navy panels with a light rim, orange / blue / purple buttons,
gold accents); AkCanvasScaler adapts each to the screen. Every caption is a
LocalizedText, so it follows the chosen language. Run from the repository root.
"""
import json
import os
import sys

import make_essential as ess
import make_services  # noqa: E402

NAVY = "#16203ae0"
ORANGE, BLUE, PURPLE, TEAL, GREY = "#ff7a1a", "#2f80ed", "#9b5de5", "#1fa58f", "#5a6272"
GOLD = "#ffcb2e"
FLAGS = ["flag_en", "flag_fr", "flag_de", "flag_da", "flag_nl", "flag_it", "flag_es", "flag_pt"]
LANGUAGES = ["English", "Français", "Deutsch", "Dansk", "Nederlands", "Italiano", "Español", "Português"]

rect, image, obj = ess.rect, ess.image, ess.obj


def ref(path):
    return {"ref": path}


def localized(key, fmt=None, upper=False):
    f = {"key": key}
    if fmt:
        f["format"] = fmt
    if upper:
        f["upperCase"] = True
    return {"type": "LocalizedText", "fields": f}


def label(name, key, fs=28, bold=True, color="#ffffff", align=4, fmt=None, upper=False, **kw):
    """A text showing a table entry in the chosen language (key None: set by code)."""
    comps = [rect(**kw), ess.text("", fs, bold, color, align, "#00000066")]
    if key:
        comps.append(localized(key, fmt, upper))
    return obj(name, *comps)


def button(name, key, pos, behaviour, size=(360, 76), color=ORANGE, fs=34, anchor=(0.5, 0.5)):
    """A panel button; `behaviour` is its component (a numbered responder, a panel or scene button)."""
    if "heldColor" not in behaviour.get("fields", {}):
        behaviour.setdefault("fields", {})["heldColor"] = ess.held(color)
    return obj(name, rect(anchor=anchor, pivot=(0.5, 0.5), pos=pos, size=size),
               image(color, panel=True, border=2, radius=20, shadow=6), behaviour,
               children=[label("Caption", key, fs, stretch=True)])


def responder(n):
    return {"type": "ButtonResponder", "fields": {"buttonNumber": n}}


def panel_button(show, hide):
    return {"type": "PanelButton", "fields": {"show": ref(show), "hide": ref(hide)}}


def scene_button(scene):
    return {"type": "SceneButton", "fields": {"scene": scene}}


def panel(name, title_key, size, children, pos=(0, 0), active=True, color=NAVY):
    kids = [label("Title", title_key, 44, pos=(0, -40), size=(size[0] - 40, 60), anchor=(0.5, 1))] + children
    return obj(name, rect(pos=pos, size=size), image(color, panel=True, border=3, radius=22, shadow=12),
               children=kids, active=active)


def backdrop():
    return obj("Backdrop", rect(stretch=True), {"type": "RawImage", "fields": {"texture": "menu_backdrop"}})


def menu_root(name, children, mode=1, menu=None):
    """The canvas of a menu scene: adapted to the screen, with the menu's frame."""
    comps = [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 0}},
             {"type": "AkCanvasScaler", "fields": {"referenceResolution": [1280, 720], "UI_SCALE_MODE": mode}},
             {"type": "MenuScene", "fields": menu or {}}]
    return obj(name, *comps, children=children)


def scene(objects):
    return {"objects": objects + make_services.menu_objects()}


# ---------------------------------------------------------------- main menu

def first_scene():
    main = panel("MainPanel", None, (460, 430), pos=(0, -70), children=[
        button("Play", "PLAY", (0, 135), responder(1), size=(380, 92), fs=44),
        button("Settings", "SETTINGS", (0, 35), panel_button("Menu/SettingsPanel", "Menu/MainPanel"), color=BLUE),
        button("Help", "HELP", (0, -55), responder(2), color=PURPLE),
        button("Statistics", "STATISTICS", (0, -145), panel_button("Menu/StatsPanel", "Menu/MainPanel"), color=TEAL),
    ])
    main["children"] = main["children"][1:]  # no title: the game's name stands above it

    def toggle(name, number, y, key):
        return [label(name + "Caption", key, 32, align=3, pos=(-170, y), size=(360, 60)),
                obj(name + "Toggle", rect(pos=(210, y), size=(120, 60)),
                    {"type": "RawImage", "fields": {"texture": "toggle_on"}},
                    {"type": "ButtonToggle", "fields": {"buttonNumber": number, "heldTexture": "toggle_off"}})]

    lap_text = "Menu/SettingsPanel/LapCount"
    # The panels sit below the game's name, which stays in view above them.
    settings = panel("SettingsPanel", "SETTINGS", (760, 540), pos=(0, -70), active=False, children=[
        *toggle("Music", 1, 150, "MUSIC"),
        *toggle("Effects", 2, 88, "EFFECTS"),
        *toggle("Ghosts", 3, 26, "GHOSTS"),
        label("LapCount", None, 32, align=3, pos=(-140, -36), size=(420, 60)),
        obj("LapMinus", rect(pos=(140, -36), size=(64, 64)), image(BLUE, panel=True, border=2, radius=32, shadow=4),
            {"type": "ButtonResponderLaps", "fields": {"buttonNumber": -1, "totalLaps": 6,
                                                      "lapCountText": ref(lap_text), "heldColor": ess.held(BLUE)}},
            children=[ess.label("Sign", "\u2212", 40, True, stretch=True)]),
        obj("LapPlus", rect(pos=(280, -36), size=(64, 64)), image(BLUE, panel=True, border=2, radius=32, shadow=4),
            {"type": "ButtonResponderLaps", "fields": {"buttonNumber": 1, "totalLaps": 6,
                                                      "lapCountText": ref(lap_text), "heldColor": ess.held(BLUE)}},
            children=[ess.label("Sign", "+", 40, True, stretch=True)]),
        label("LanguageCaption", "LANGUAGE", 32, align=3, pos=(-170, -102), size=(360, 60)),
        obj("LanguageOpener", rect(pos=(210, -102), size=(96, 64)),
            {"type": "RawImage", "fields": {"texture": "flag_en"}},
            {"type": "ButtonResponderLanguage", "fields": {"buttonNumber": 100, "textures": FLAGS}}),
        button("Back", "BACK", (-170, -202), panel_button("Menu/MainPanel", "Menu/SettingsPanel"), size=(300, 68),
               color=PURPLE, fs=30),
        button("ClassicMenu", "CLASSIC_MENU", (170, -202), scene_button("FirstScreen"), size=(300, 68),
               color=TEAL, fs=26),
    ])
    stats = panel("StatsPanel", "TOTAL_STATISTICS", (760, 480), pos=(0, -62), active=False, children=[
        *[obj("Total%d" % i, rect(pos=(0, 120 - 55 * (i - 1)), size=(680, 50)),
              ess.text("", 30, True, "#ffffff", 4, "#00000066"),
              {"type": "StatTotalText", "fields": {"statistic": i}}) for i in range(1, 6)],
        button("Back", "BACK", (0, -180), panel_button("Menu/MainPanel", "Menu/StatsPanel"), size=(260, 68),
               color=PURPLE, fs=30),
    ])
    title = obj("Title", rect(anchor=(0.5, 1), pivot=(0.5, 0.5), pos=(0, -95), size=(900, 130)),
                ess.text("KELVANE", 104, True, GOLD, 4, "#000000aa"))
    root = menu_root("Menu", [backdrop(), title, main, settings, stats, make_services.menu_slot()], mode=1, menu={
        "enterScene": "AreaScene", "homePanel": ref("Menu/MainPanel"),
        "panels": [ref("Menu/SettingsPanel"), ref("Menu/StatsPanel")]})
    return scene([root])


# ---------------------------------------------------------------- level list

def area_scene():
    strip = obj("LevelStrip", rect(pos=(0, -10), size=(1280, 360)),
                {"type": "AkLevelScroll", "fields": {"baseScreenSize": [1280, 720],
                                                     "selectLevelLabel": ref("Levels/Title")}})
    title = obj("Title", rect(anchor=(0.5, 1), pivot=(0.5, 0.5), pos=(0, -70), size=(900, 90)),
                ess.text("", 56, True, GOLD, 4, "#000000aa"))
    hint = lambda name, glyph, x: obj(name, rect(anchor=(0.5, 0.5), pos=(x, -10), size=(80, 120)),
                                      ess.text(glyph, 96, True, "#ffffffc0", 4, "#00000066"))
    root = menu_root("Levels", [
        backdrop(), title, strip, hint("Previous", "\u2039", -600), hint("Next", "\u203a", 600),
        button("Home", "HOME", (150, 62), responder(3), size=(240, 68), color=PURPLE, fs=30, anchor=(0, 0)),
        button("AllLevels", "selectLevel", (-190, 62), scene_button("LevelSelection"), size=(320, 68), color=BLUE,
               fs=30, anchor=(1, 0)),
    ], mode=1, menu={"backScene": "FirstScene"})
    return scene([root])


def level_grid_scene():
    grid = obj("Grid", rect(pos=(0, -20), size=(1200, 440)), {"type": "LevelSelection"})
    title = obj("Title", rect(anchor=(0.5, 1), pivot=(0.5, 0.5), pos=(0, -70), size=(900, 90)),
                ess.text("", 56, True, GOLD, 4, "#000000aa"), localized("selectLevel"))
    root = menu_root("Grid", [
        backdrop(), title, grid,
        button("Back", "BACK", (150, 62), scene_button("AreaScene"), size=(240, 68), color=PURPLE, fs=30,
               anchor=(0, 0)),
    ], mode=1, menu={"backScene": "AreaScene"})
    return scene([root])


# ---------------------------------------------------------------- help and language

def help_scene():
    def icon(name, caption, color, y, radius=38):
        return obj(name, rect(pos=(-440, y), size=(104, 76)),
                   image(color, panel=True, border=2, radius=radius, shadow=4),
                   children=[ess.label("Caption", caption, 18, True, stretch=True)])

    def line(name, y, key=None, fs=30):
        return label(name, key, fs, bold=False, align=3, pos=(60, y), size=(860, 60))

    rows = [
        icon("BrakeIcon", "", "#f03e3ee0", 160), line("Brake", 160),
        icon("TiltIcon", "\u25c0 \u25b6", "#16203a", 70), line("Tilt", 70),
        icon("RearIcon", "", "#2b3a5c", -20), line("Rear", -20),
        icon("JumpIcon", "", "#21c7b0", -110), line("Jump", -110),
    ]
    for r, key in ((rows[0], "BRAKE"), (rows[4], "REAR"), (rows[6], "JUMP")):
        r["children"][0]["components"].append(localized(key))
    extra = [label(name, key, 24, bold=False, pos=(0, -165 - 30 * i), size=(1040, 34))
             for i, (name, key) in enumerate((("Throttle", "HELP_THROTTLE"), ("Pickups", "HELP_PICKUPS"),
                                              ("Goal", "HELP_GOAL"), ("Keys", "HELP_KEYS")))]
    helpers = {"type": "HelpControlsButtonScript1", "fields": {
        "accleraterGuiText": ref("Help/HelpPanel/Brake"), "BrakeGuiText": ref("Help/HelpPanel/Tilt"),
        "HelpTitle_GUIText": ref("Help/HelpPanel/Rear"), "Help4_GUIText": ref("Help/HelpPanel/Jump")}}
    help_panel = panel("HelpPanel", "HELP_TITLE", (1120, 580), pos=(0, 45), children=rows + extra)
    help_panel["components"].append(helpers)
    root = menu_root("Help", [
        backdrop(), help_panel,
        button("Back", "BACK", (150, 62), responder(3), size=(240, 68), color=PURPLE, fs=30, anchor=(0, 0)),
    ], mode=1, menu={"backScene": "FirstScene"})
    return scene([root])


def language_scene():
    buttons = []
    for i, (flag, name) in enumerate(zip(FLAGS, LANGUAGES)):
        x, y = -345 + 230 * (i % 4), 70 - 170 * (i // 4)
        buttons.append(obj("Lang%d" % i, rect(pos=(x, y), size=(210, 150)),
                           image("#22305a", panel=True, border=2, radius=18, shadow=6),
                           {"type": "ButtonResponderLanguage", "fields": {
                               "buttonNumber": i, "GlowButton": ref("Language/LanguagePanel/Glow"),
                               "textComponent": ref("Language/LanguagePanel/Title"), "heldColor": "#3a4d80"}},
                           children=[obj("Flag", rect(pos=(0, 18), size=(108, 72)),
                                         {"type": "RawImage", "fields": {"texture": flag}}),
                                     ess.label("Name", name, 26, True, pos=(0, -46), size=(200, 36))]))
    glow = obj("Glow", rect(pos=(-345, 70), size=(226, 166)),
               {"type": "Image", "fields": {"color": "#00000000", "shape": 1, "borderWidth": 5, "radius": 22,
                                            "borderColor": GOLD}})
    lang_panel = panel("LanguagePanel", None, (1000, 520), pos=(0, 20), children=buttons + [glow])
    root = menu_root("Language", [
        backdrop(), lang_panel,
        button("Back", "BACK", (150, 62), scene_button("FirstScene"), size=(240, 68), color=PURPLE, fs=30,
               anchor=(0, 0)),
    ], mode=1, menu={"backScene": "FirstScene"})
    return scene([root])


SCENES = {"FirstScene": first_scene, "AreaScene": area_scene, "LevelSelection": level_grid_scene,
          "HelpScene": help_scene, "Language": language_scene}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/scenes"
    for name, make in SCENES.items():
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(make(), f, ensure_ascii=False, indent=1)
            f.write("\n")
