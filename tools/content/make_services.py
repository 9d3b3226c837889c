#!/usr/bin/env python3
"""Writes the services' templates: assets/templates/Ad_Mob.json (the ads
controller) and the objects the shared scene "Essential" holds for them.

Run from the repository root; make_essential.py takes essential_objects()
from here.
"""
import json
import os

# Build settings of the desktop build: the house-ads application and units.
ADS = {"adId": "kelvane-desktop", "instertialAdId": "house-interstitial", "bannerAdId": "house-banner",
       "rewardVideoId": "house-rewarded", "INVOKE_REWARD_AD_TIME": 5,
       # Lower centre: between the brake and the jump buttons of the race.
       "bannerPos": 0}


def ad_mob():
    # The ads object lives for the whole run; the analytics reporter rides on it.
    return {"name": "Ad_Mob", "components": [{"type": "GoogleMobileAdsHandler", "fields": dict(ADS)},
                                             {"type": "GameAnalyticsHelper"}]}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                      "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                  "pivot": [0.5, 0.5], "anchoredPosition": list(pos),
                                                  "sizeDelta": list(size)}}


# A promotion's size at the canvas's anchors, pixels (a menu slot shows it at its own size).
FRAME = (220, 150)
SLOT = (300, 200)
# Anchor places on a 1280 x 720 screen: right of the pause panel and of the
# crash alert, inside the result panels right of the stars, and where the
# main menu's slot is; all clear of the banner at the bottom centre.
ANCHORS = [("MainAnchor", (1, 0.5), (-190, -70)), ("PauseAnchor", (1, 0.5), (-180, 0)),
           ("WonAnchor", (0.5, 0.5), (280, 140)), ("LostAnchor", (0.5, 0.5), (280, 140)),
           ("CrashAnchor", (1, 0.5), (-150, 0))]


def promo_frame(i):
    root = "AppPromoCanvas/Frame%d/Button/" % i
    w, h = FRAME

    def picture(name, landscape):
        return {"name": name, "active": False, "components": [
            rect(size=(w, h * 2 // 3) if landscape else (w * 2 // 3, h)),
            {"type": "RawImage", "fields": {"color": "#ffffff"}},
            {"type": "GifPlayer", "fields": {"autoPlay": True}}]}

    def background(name, landscape):
        return {"name": name, "active": False, "components": [
            rect(size=(w, h * 2 // 3) if landscape else (w * 2 // 3, h)),
            {"type": "RawImage", "fields": {"color": "#16203ae0"}}]}

    def target(name):
        return {"name": name, "active": False, "components": [rect(size=FRAME), {"type": "PromoTapTarget"}]}

    button = {"name": "Button", "components": [rect(size=FRAME), {"type": "AppPromoButton", "fields": {
        "adNumber": i,
        "RimagePortrait": {"ref": root + "Portrait"}, "RimageLandScape": {"ref": root + "Landscape"},
        "RimagePortraitBackground": {"ref": root + "PortraitBackground"},
        "RimageLandScapeBackground": {"ref": root + "LandscapeBackground"},
        "portraitButton": {"ref": root + "PortraitButton"}, "LandScapeButton": {"ref": root + "LandscapeButton"}}}],
        "children": [background("LandscapeBackground", True), background("PortraitBackground", False),
                     picture("Landscape", True), picture("Portrait", False),
                     target("LandscapeButton"), target("PortraitButton")]}
    return {"name": "Frame%d" % i, "components": [rect(size=FRAME), {"type": "AppPromoFrame"}], "children": [button]}


def app_promo_canvas():
    refs = {"game%sTransform" % k: {"ref": "AppPromoCanvas/%sAnchor" % a} for k, a in
            [("Main", "Main"), ("Pause", "Pause"), ("Won", "Won"), ("Lost", "Lost"), ("Crash", "Crash")]}
    refs["appPromoFrames"] = [{"ref": "AppPromoCanvas/Frame%d" % i} for i in range(3)]
    refs["frameWidth"], refs["frameHeight"] = FRAME
    anchors = [{"name": n, "components": [rect(anchor=a, pos=p, size=FRAME)]} for n, a, p in ANCHORS]
    return {"name": "AppPromoCanvas", "components": [
        rect(stretch=True), {"type": "Canvas", "fields": {"sortingOrder": 30}},
        {"type": "AppPromoCanvas", "fields": refs}],
        "children": anchors + [promo_frame(i) for i in range(3)]}


def menu_slot():
    """The main menu's promotion slot, right of the centred menu panel."""
    return {"name": "PromoSlot", "components": [
        rect(anchor=(1, 0.5), pos=(-190, -70), size=SLOT),
        {"type": "AppPromoTransform", "fields": {
            "canvasTemplate": {"template": "app_promo_canvas"}, "isAndroid": True, "AppID": "com.kelvane.racing",
            "changeAdAfterSeconds": 6, "delayBetweenAdSeconds": 0, "DeletePrefs": False}}]}


def menu_objects():
    """Objects every menu scene holds."""
    return [ads_loader()]


def promo_loader():
    return {"name": "PromoLoader", "components": [
        {"type": "AppPromoCanvasLoader", "fields": {"canvasTemplate": {"template": "app_promo_canvas"}}}]}


def ads_loader():
    return {"name": "AdsLoader", "components": [{"type": "InstantiateAd", "fields": {"Ad_Mob": {"template": "Ad_Mob"}}}]}


def essential_objects():
    """Objects of the shared scene."""
    return [ads_loader(), promo_loader()]


def level_objects():
    """Objects every level scene holds, so that a level started on its own has its services."""
    return [ads_loader(), promo_loader()]


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write(os.path.join("assets", "templates", "Ad_Mob.json"), ad_mob())
    write(os.path.join("assets", "templates", "app_promo_canvas.json"), app_promo_canvas())
