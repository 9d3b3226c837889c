#!/usr/bin/env python3
"""Writes the classic screens: assets/scenes/FirstScreen.json (the classic main
menu), LevelScene.json (the area and level picker), CoverFlow.json (the
cover-flow carousel) and the carousel's cover, assets/templates/legacy_cover.json.

Classic screens are laid out for a 480 x 320 screen, in pixels from the
bottom-left; the screens scale the layout to the device when they open.
Run from the repository root.
"""
import json

W, H = 480, 320
AREAS, LEVELS_PER_AREA = 5, 6       # room for 30 levels; areas and levels the build lacks hide
FLAGS = ["flag_en", "flag_fr", "flag_de", "flag_da", "flag_nl", "flag_it", "flag_es", "flag_pt"]
LANGUAGE_NAMES = ["English", "Fran\u00e7ais", "Deutsch", "Dansk", "Nederlands", "Italiano", "Espa\u00f1ol",
                  "Portugu\u00eas"]


def ref(path):
    return {"ref": path}


def pic(name, texture, x, y, w, h, color="#ffffff", active=True, components=(), children=None):
    o = {"name": name, "components": [{"type": "GuiTexture", "fields": {
        "texture": texture, "pixelInset": [x, y, w, h], "color": color}}] + list(components)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def text(name, s, x, y, size=20, color="#ffffff", bold=False, active=True, components=()):
    o = {"name": name, "components": [{"type": "GuiText", "fields": {
        "text": s, "pixelOffset": [x, y], "fontSize": size, "color": color, "bold": bold}}] + list(components)}
    if not active:
        o["active"] = False
    return o


def walk(objects, prefix=""):
    """Paths of every picture and text, for the layout scaler."""
    pics, texts = [], []
    for o in objects:
        path = prefix + o["name"]
        for c in o["components"]:
            if c["type"] == "GuiTexture" and o["name"] != "FocusMarker":
                pics.append(path)
            if c["type"] == "GuiText":
                texts.append(path)
        p, t = walk(o.get("children", []), path + "/")
        pics += p
        texts += t
    return pics, texts


def adjust(objects):
    pics, texts = walk(objects)
    return {"name": "Layout", "components": [{"type": "AdjustGUI", "fields": {
        "TextureArray": [ref(p) for p in pics], "StringTextArray2": [ref(t) for t in texts]}}]}


def loading(name="LoadingScreen"):
    return pic(name, "legacy_splash", 0, 0, W, H, active=False, children=[
        text("LoadingLabel", "Loading...", 240, 60, 16, bold=True,
             components=[{"type": "LegacyCaption", "fields": {"entry": "Loading_Text"}}])])


def music():
    return {"name": "MusicPlayer", "components": [{"type": "MusicPlayingScript", "fields": {
        "bgMusic": "music_menu", "blastEffect": "crash", "buttonEffect": "ui_click"}}]}


def focus(cancel="FirstScreen"):
    return [pic("FocusMarker", "legacy_marker", 0, 0, 10, 10, active=False),
            {"name": "Focus", "components": [{"type": "LegacyButtonFocus", "fields": {
                "marker": ref("FocusMarker"), "cancelScene": cancel}}]}]


def level_scene():
    P = "Picker/"   # everything but the overlays sits in one group, hidden while the help is up
    picker = [pic("Backdrop", "legacy_backdrop", 0, 0, W, H)]
    picker.append(text("SelectAreaTitle", "Select Area ", 240, 296, 17, bold=True))
    for a in range(AREAS):
        x = 20 + a * 90
        picker.append(pic("Area%d" % (a + 1), "legacy_plate_dim", x, 232, 80, 34, components=[
            {"type": "SelectAeraScript", "fields": {
                "AreaValue": a + 1, "thisAreaValue": a * LEVELS_PER_AREA,
                "selectAeraTexture": ["legacy_plate_lit", "legacy_plate"],
                "lockSelectAreaTexture": ["legacy_plate_dim", "legacy_plate_dim"],
                "LoadingTexture": ref("LoadingScreen"), "selectArea": ref(P + "SelectAreaTitle"),
                "caption": ref(P + "Area%dLabel" % (a + 1))}}]))
        picker.append(text("Area%dLabel" % (a + 1), "Area %d" % (a + 1), x + 40, 249, 10, color="#10243f",
                           bold=True))
    for l in range(LEVELS_PER_AREA):
        x = 30 + l * 72
        picker.append(pic("Level%d" % (l + 1), "level_tile_locked", x, 128, 64, 64, components=[
            {"type": "LevelOpeningScript", "fields": {
                "LevelValue": l + 1,
                "levelTexture_Normal": "level_tile_0", "levelTexture_Glow": "level_tile_glow",
                "lock_levelTexture_Normal": "level_tile_locked", "lock_levelTexture_Glow": "level_tile_locked_glow",
                "levelTexture_Star_1": "level_tile_1", "levelTexture_Star_2": "level_tile_2",
                "levelTexture_Star_3": "level_tile_3", "LoadingTexture": ref("LoadingScreen"),
                "caption": ref(P + "Level%dLabel" % (l + 1))}}]))
        picker.append(text("Level%dLabel" % (l + 1), str(l + 1), x + 32, 172, 14, bold=True))
    picker.append(text("SelectLanguageTitle", "Select  Language", 240, 88, 11))
    picker.append(pic("LanguageGlow", "legacy_marker", 54, 40, 46, 33))
    for i, flag in enumerate(FLAGS):
        picker.append(pic("Flag%d" % i, flag, 57 + i * 46, 43, 40, 27, components=[
            {"type": "LanguageSceneButtonGlow", "fields": {
                "GlowButton": ref(P + "LanguageGlow"), "MyNumber": i,
                "SelectLangText": ref(P + "SelectLanguageTitle")}}]))
    picker.append(pic("Back", "legacy_back", 8, 280, 32, 32, components=[
        {"type": "HelpBack", "fields": {"textureNormal": "legacy_back", "textureGlow": "legacy_back_glow"}}]))
    picker.append(pic("ToCovers", "legacy_plate", 392, 282, 80, 30, components=[
        {"type": "To_Load_Scene", "fields": {"GlowTexture": "legacy_plate_lit", "levelname": "CoverFlow",
                                              "LoadingGuiTexture": ref("LoadingScreen")}}]))
    picker.append(text("ToCoversLabel", "Covers", 432, 297, 10, color="#10243f", bold=True,
                       components=[{"type": "LegacyCaption", "fields": {"entry": "COVERS"}}]))
    objects = [{"name": "Defaults", "components": [{"type": "SetDefaultValues",
                                                    "fields": {"levelsPerArea": LEVELS_PER_AREA}}]},
               {"name": "Picker", "components": [], "children": picker}]
    # The help overlay, over everything the first time the picker opens in a run.
    objects.append(pic("HelpOverlay", "legacy_backdrop", 0, 0, W, H, components=[
        {"type": "HelpScreen", "fields": {"oncePerRun": True, "Tap_To_Continue": ref("HelpOverlay/TapToContinue"),
                                          "hideWhileShown": ref("Picker")}},
        {"type": "HelpControlsButtonScript", "fields": {
            "accleraterGuiText": ref("HelpOverlay/Help1"), "BrakeGuiText": ref("HelpOverlay/Help2"),
            "HelpTitle_GUIText": ref("HelpOverlay/Help3"), "Help4_GUIText": ref("HelpOverlay/Help4")}}],
        children=[
            pic("Picture", "help_tilt", 150, 170, 180, 101),
            text("Help1", "", 240, 146, 11), text("Help2", "", 240, 126, 11),
            text("Help3", "", 240, 106, 11), text("Help4", "", 240, 86, 11),
            text("TapToContinue", "Tap to continue", 240, 36, 13, color="#ffd23a", bold=True,
                 components=[{"type": "LegacyCaption", "fields": {"entry": "TAP_TO_CONTINUE"}}])]))
    objects.append(loading())
    objects.append(adjust(objects))
    objects += focus()
    objects.append(music())
    return {"objects": objects}


def cover_template():
    return {"name": "Cover", "scale": [0.9, 0.9, 1], "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "quad", "castShadows": False}},
        {"type": "TapGesture"}, {"type": "PressGesture"}, {"type": "ReleaseGesture"},
        {"type": "DetectTap"}]}


def cover_flow_scene():
    objects = [
        {"name": "Main_Camera", "tag": "MainCamera", "position": [0, 0.12, -3.2], "components": [
            {"type": "Camera", "fields": {"fieldOfView": 50, "clear": 1, "background": "#0d2447"}}]},
        {"name": "Carousel", "components": [
            {"type": "FlowView", "fields": {
                "coverTemplate": {"template": "legacy_cover"}, "lock_level": ref("Lock"),
                "Mission_Number": ref("MissionNumber"), "Mission_Selections": ref("MissionSelections"),
                "LoadingScreen": ref("LoadingScreen"), "LoadingText": ref("LoadingScreen/LoadingLabel")}},
            {"type": "SimplePanGesture", "fields": {"screenArea": [0, 0.15, 1, 0.72]}},
            {"type": "DetectSimplePan"}]},
        {"name": "Lock", "position": [0.5, 0.5, 0], "active": False, "components": [
            {"type": "GuiTexture", "fields": {"texture": "lock", "pixelInset": [-36, -36, 72, 72],
                                              "color": "#ffffffdd"}}]},
        {"name": "MissionSelections", "position": [0.5, 0.92, 0], "components": [
            {"type": "GuiText", "fields": {"text": "Select Area ", "fontSize": 40, "bold": True}}]},
        {"name": "MissionNumber", "position": [0.5, 0.1, 0], "components": [
            {"type": "GuiText", "fields": {"text": "", "fontSize": 34, "bold": True, "color": "#ffd23a"}}]},
        {"name": "Home", "position": [0, 1, 0], "components": [
            {"type": "GuiTexture", "fields": {"texture": "legacy_home", "pixelInset": [16, -92, 76, 76]}},
            {"type": "Button_Home", "fields": {"textureNormal": "legacy_home", "textureGlow": "legacy_home_glow"}}]},
        {"name": "Language", "position": [1, 1, 0], "components": [
            {"type": "GuiTexture", "fields": {"texture": "flag_en", "pixelInset": [-112, -78, 96, 64]}},
            {"type": "FirstScreenLanguageButton", "fields": {"LanguageTexture": FLAGS}}]},
        {"name": "LoadingScreen", "active": False, "components": [
            {"type": "GuiTexture", "fields": {"texture": "legacy_splash", "pixelInset": [0, 0, 4096, 4096]}}],
         "children": [{"name": "LoadingLabel", "position": [0.5, 0.2, 0], "components": [
             {"type": "GuiText", "fields": {"text": "Loading...", "fontSize": 44, "bold": True}}]}]},
        music(),
    ]
    return {"objects": objects}


# The maker's other apps on the more-apps screen: picture, name and store link.
MORE_APPS = [
    ("app_trials", "Kelvane Trials", "https://play.google.com/store/apps/details?id=com.kelvane.trials"),
    ("app_surf", "Kelvane Surf", "https://play.google.com/store/apps/details?id=com.kelvane.surf"),
    ("app_puzzle", "Kelvane Puzzle", "https://play.google.com/store/apps/details?id=com.kelvane.puzzle"),
]
FLAG_NAMES = ["english", "frence", "germany", "dansk", "netherlands", "italy", "spain", "portuguese"]


def plate_button(name, label_name, label, x, y, w, h, size=13, texture="legacy_plate"):
    return [pic(name, texture, x, y, w, h), text(label_name, label, x + w / 2, y + h / 2, size, color="#10243f",
                                                   bold=True)]


def first_screen():
    objs = []
    # The 3D bike of the bike screen, under a camera of its own.
    objs += [
        {"name": "Main_Camera", "tag": "MainCamera", "position": [0, 1.05, -3.3], "rotation": [9, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 42, "clear": 1, "background": "#12305a"}}]},
        {"name": "Sun", "rotation": [40, 30, 0], "components": [{"type": "Light", "fields": {"shadows": False}}]},
        {"name": "Atmosphere", "components": [{"type": "RenderSettings", "fields": {"fog": False}}]},
        {"name": "BikeDisplay", "position": [0, 0.05, 0.3], "rotation": [0, 130, 0], "children": [
            {"name": "BikeModel", "template": "dirtbike"}]},
    ]
    # Splash.
    objs.append(pic("FirstScreen", "legacy_splash", 0, 0, W, H, components=[
        {"type": "AudioSource", "fields": {"clip": "music_race", "loop": True, "playOnAwake": False, "volume": 0.7}}],
        children=[text("SplashTitle", "KELVANE", 240, 250, 40, bold=True, color="#fff4d8"),
                  text("TouchToStart", "Touch Screen to Start", 240, 40, 14, color="#ffd23a",
                       components=[{"type": "LegacyCaption", "fields": {"entry": "TOUCHTOSTART_TEXT"}}])]))
    # Main menu.
    objs.append(pic("tbackground", "legacy_backdrop", 0, 0, W, H, components=[
        {"type": "AudioSource", "fields": {"clip": "music_menu", "loop": True, "playOnAwake": False, "volume": 0.7}}]))
    objs.append(text("MenuTitle", "KELVANE", 240, 268, 34, bold=True, color="#fff4d8"))
    # Back to the game's current main menu.
    objs.append(pic("HomeButton", "legacy_home", 8, 280, 32, 32, components=[
        {"type": "To_Load_Scene", "fields": {"GlowTexture": "legacy_home_glow", "levelname": "FirstScene",
                                              "LoadingGuiTexture": ref("LoadingScreen")}}]))
    objs += plate_button("StartButton", "START_TEXT", "Start", 165, 160, 150, 52, 18)
    for i, (name, glyph, label_name) in enumerate([("SoundButton", "sound_on", "OPTIONS_TEXT"),
                                                   ("LanguageButton", "flag_en", "LANGUAGE_TEXT"),
                                                   ("HelpButton", "legacy_help", "HELP_TEXT"),
                                                   ("MoreAppButton", "legacy_apps", "MOREAPPS_TEXT")]):
        x = 60 + i * 100
        w, h = (60, 40) if glyph.startswith("flag") else (54, 54)
        objs.append(pic(name, glyph, x + (60 - w) / 2, 66 + (54 - h) / 2, w, h))
        objs.append(text(label_name, "", x + 30, 52, 10))
    # Level screen.
    objs.append(pic("LevelBackground", "legacy_backdrop", 0, 0, W, H))
    objs.append(text("SELECTTRACK_TEXT", "", 240, 298, 18, bold=True))
    objs.append(pic("level1", "cover_1", 180, 122, 120, 120))
    objs.append(pic("LevelLeftButton", "arrow_left", 112, 158, 48, 48))
    objs.append(pic("LevelRightButton", "arrow_right", 320, 158, 48, 48))
    objs.append(text("TRACK1_TEXT", "", 240, 108, 16, bold=True, color="#ffd23a"))
    objs.append(text("LAPCOUNT_TEXT", "", 175, 78, 14))
    objs.append(pic("LapCountMinus", "legacy_minus", 205, 62, 32, 32))
    objs.append(text("LAPCOUNT", "1", 262, 78, 18, bold=True))
    objs.append(pic("LapCountPlus", "legacy_plus", 287, 62, 32, 32))
    objs += plate_button("NextButton", "NEXT_TEXT", "Next", 370, 12, 96, 34, 14)
    objs.append(pic("levelbacktomainmenu", "legacy_back", 8, 280, 32, 32))
    objs.append(pic("AreasButton", "legacy_plate", 14, 12, 90, 34, components=[
        {"type": "To_Load_Scene", "fields": {"GlowTexture": "legacy_plate_lit", "levelname": "LevelScene",
                                              "LoadingGuiTexture": ref("LoadingScreen")}}]))
    objs.append(text("AreasLabel", "Areas", 59, 29, 13, color="#10243f", bold=True))
    objs.append(pic("CoversButton", "legacy_plate", 112, 12, 90, 34, components=[
        {"type": "To_Load_Scene", "fields": {"GlowTexture": "legacy_plate_lit", "levelname": "CoverFlow",
                                              "LoadingGuiTexture": ref("LoadingScreen")}}]))
    objs.append(text("CoversLabel", "Covers", 157, 29, 13, color="#10243f", bold=True))
    # Bike screen: the model shows through (no backdrop).
    objs.append(text("SELECT_CAR_TEXT", "", 240, 298, 18, bold=True))
    objs += plate_button("CarRightButton", "CarColorLabel", "Bike", 24, 140, 96, 34, 13)
    objs += plate_button("CharacterRightButton", "CharacterColorLabel", "Rider", 360, 140, 96, 34, 13)
    objs.append(pic("PlayButton", "legacy_plate", 170, 12, 140, 40, components=[
        {"type": "PlayButton", "fields": {"textureNormal": "legacy_plate", "textureGlow": "legacy_plate_lit"}}]))
    objs.append(text("PLAY_TEXT", "", 240, 32, 16, color="#10243f", bold=True))
    objs.append(pic("BackButton_CarDisplay", "legacy_back", 8, 280, 32, 32))
    # Language screen.
    objs.append(pic("LanguageBackground", "legacy_backdrop", 0, 0, W, H))
    objs.append(text("SELECTLANG_TEXT", "", 240, 292, 18, bold=True))
    objs.append(pic("selectedLang", "legacy_marker", 0, 0, 10, 10))
    for i, name in enumerate(FLAG_NAMES):
        x, y = 52 + (i % 4) * 102, 178 if i < 4 else 82
        objs.append(pic(name, "flag_" + ["en", "fr", "de", "da", "nl", "it", "es", "pt"][i], x, y, 72, 48))
        objs.append(text(name.upper() + "_TEXT", LANGUAGE_NAMES[i], x + 36, y - 12, 11))
    objs.append(pic("BackButton", "legacy_back", 8, 280, 32, 32))
    # Help screen.
    objs.append(pic("HelpScreen", "help_tilt", 0, 0, W, H))
    objs += [text("HELP1_TEXT", "", 240, 62, 12), text("HELP2_TEXT", "", 240, 44, 12),
             text("HELP3_TEXT", "", 240, 26, 12)]
    # More apps.
    objs.append(pic("MoreAppScreen", MORE_APPS[0][0], 170, 120, 140, 140))
    objs.append(text("MoreAppTitle", "", 240, 104, 16, bold=True))
    objs.append(pic("MoreAppLeftButton", "arrow_left", 100, 166, 48, 48))
    objs.append(pic("MoreAppRightButton", "arrow_right", 332, 166, 48, 48))
    objs += plate_button("AppStoreButton", "AppStoreLabel", "Store", 180, 32, 120, 40, 15)
    objs.append(pic("MoreAppBackButton", "legacy_back", 8, 280, 32, 32))
    # Loading.
    objs.append(pic("LoadingScreen", "legacy_splash", 0, 0, W, H))
    objs.append(text("LOADING_TEXT", "", 240, 60, 18, bold=True))
    objs.append(pic("FocusMarker", "legacy_marker", 0, 0, 10, 10))
    objs.append({"name": "Menu", "components": [
        {"type": "AudioSource", "fields": {"clip": "ui_click", "playOnAwake": False}},
        {"type": "firstscreenbuttonlistner", "fields": {
            "startButtonTexure": ["legacy_plate", "legacy_plate_lit"],
            "AppStoreButtonTexure": ["legacy_plate", "legacy_plate_lit"],
            "moreAppTexture": [a[0] for a in MORE_APPS], "moreAppTitle": [a[1] for a in MORE_APPS],
            "moreAppURL": [a[2] for a in MORE_APPS],
            "LeftArrowDisableTexture": "arrow_left", "RightArrowDisableTexture": "arrow_right",
            "carModel": ref("BikeDisplay/BikeModel"), "characterModel": ref("BikeDisplay/BikeModel/RiderMount/Rider")}}]})
    return {"objects": objs}


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("assets/scenes/FirstScreen.json", first_screen())
    write("assets/scenes/LevelScene.json", level_scene())
    write("assets/scenes/CoverFlow.json", cover_flow_scene())
    write("assets/templates/legacy_cover.json", cover_template())
