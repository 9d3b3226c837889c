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


def ads_loader():
    return {"name": "AdsLoader", "components": [{"type": "InstantiateAd", "fields": {"Ad_Mob": {"template": "Ad_Mob"}}}]}


def essential_objects():
    """Objects of the shared scene."""
    return [ads_loader()]


def level_objects():
    """Objects every level scene holds, so that a level started on its own has its services."""
    return [ads_loader()]


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write(os.path.join("assets", "templates", "Ad_Mob.json"), ad_mob())
