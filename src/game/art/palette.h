// The game's art-direction palette: bright, saturated colours under a soft
// pastel sky. Content picks from here so that every track reads the same way
// on a small phone screen. Values are display colours (no gamma conversion
// anywhere in the renderer: what you write is what the screen shows when lit
// at full strength). docs/rendering.md shows the swatches.
#pragma once

#include "platform/core/math.h"

namespace kelvane::palette {

using kv::Color;


// Colour from 0xRRGGBB and an alpha in [0, 1].
constexpr Color Hex(unsigned rgb, float a = 1.0f) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// Sky and atmosphere.
inline constexpr Color kSkyZenith = Hex(0x4F9BE8);
inline constexpr Color kSkyHorizon = Hex(0xD8ECF8);
inline constexpr Color kFog = Hex(0xD8ECF8);
inline constexpr Color kSunlight = Hex(0xFFF3DC);
inline constexpr Color kAmbientSky = Hex(0xA9C3E6);
inline constexpr Color kAmbientGround = Hex(0x8C7A66);

// Ground and track.
inline constexpr Color kGrass = Hex(0x7CCB4E);
inline constexpr Color kGrassDark = Hex(0x5AAE3C);
inline constexpr Color kSand = Hex(0xF2D49B);
inline constexpr Color kAsphalt = Hex(0x555A68);
inline constexpr Color kLaneWhite = Hex(0xF7F7F2);
inline constexpr Color kKerbRed = Hex(0xE8483B);
inline constexpr Color kWater = Hex(0x3EC6EA);
inline constexpr Color kRock = Hex(0xA39A90);
inline constexpr Color kWood = Hex(0xB97A43);
inline constexpr Color kSnow = Hex(0xF4F8FF);

// Accents: bikes, props, pickups.
inline constexpr Color kOrange = Hex(0xFF7A1A);
inline constexpr Color kYellow = Hex(0xFFCB2E);
inline constexpr Color kRed = Hex(0xF03E3E);
inline constexpr Color kBlue = Hex(0x2F80ED);
inline constexpr Color kTeal = Hex(0x21C7B0);
inline constexpr Color kPurple = Hex(0x9B5DE5);
inline constexpr Color kPink = Hex(0xF15BB5);
inline constexpr Color kCharcoal = Hex(0x2B2D36);
inline constexpr Color kBurnt = Hex(0x3A302C);

// Flames and effects (emissive, additive).
inline constexpr Color kFlameCore = Hex(0xFFF2A8);
inline constexpr Color kFlameMid = Hex(0xFF9A2E);
inline constexpr Color kFlameEdge = Hex(0xE8401C);
inline constexpr Color kSmoke = Hex(0x9A9AA6);
inline constexpr Color kSpark = Hex(0xFFD75E);

// Interface.
inline constexpr Color kUiPanel = Hex(0x16203A, 0.82f);
inline constexpr Color kUiPanelBorder = Hex(0xFFFFFF, 0.85f);
inline constexpr Color kUiShadow = Hex(0x000000, 0.35f);
inline constexpr Color kUiText = Hex(0xFFFFFF);
inline constexpr Color kUiTextShadow = Hex(0x0B1022, 0.65f);
inline constexpr Color kUiAccent = Hex(0xFFCB2E);
inline constexpr Color kUiGood = Hex(0x4CD964);
inline constexpr Color kUiBad = Hex(0xFF4D4D);

}  // namespace kelvane::palette
