// Fonts for the renderer (private to this folder): fontconfig finds the
// family's regular and bold files, SDL_ttf rasterizes UTF-8 strings. Needs
// no video subsystem, so the null backend measures text exactly as the GL
// backend draws it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_types.h"
#include "platform/render/ui_types.h"

namespace kv::render {

// One glyph of a face at one pixel size: its coverage, cropped to the ink.
struct GlyphBitmap {
  int width = 0;               // pixels of ink (0 for a blank such as a space)
  int height = 0;
  int left = 0;                // ink's left edge from the pen position, pixels
  int top = 0;                 // ink's top row below the line's top (the ascent), pixels; may be negative
  std::vector<uint8_t> alpha;  // width * height coverage bytes, top row first
};

// Which glyph: the face (regular or bold), the pixel size and the code point.
struct GlyphKey {
  uint32_t codepoint = 0;
  uint16_t pixelSize = 0;
  bool bold = false;
  bool operator==(const GlyphKey&) const = default;
  uint64_t Packed() const { return (uint64_t{codepoint} << 17) | (uint64_t{pixelSize} << 1) | (bold ? 1u : 0u); }
};

// A text placed glyph by glyph in its box (Measure()'s size): each glyph's
// ink rectangle in pixels from the box's top-left corner, y down.
struct TextLayout {
  struct Placed {
    GlyphKey glyph;
    int x = 0, y = 0, width = 0, height = 0;
  };
  int width = 0, height = 0;
  std::vector<Placed> glyphs;  // blanks left out
};

class FontLibrary {
 public:
  explicit FontLibrary(std::string family);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // True when SDL_ttf is up and the regular face was found.
  bool Available() const;
  // Pixel size a style maps to (fonts are opened at whole pixel sizes).
  static int PixelSize(float size);

  // Width and height in pixels; an estimate when no font is available.
  // Lines split at '\n': width of the widest, height of all of them.
  Vec2 Measure(std::string_view utf8, float size, bool bold);
  // White glyphs with coverage in alpha, top row first, exactly Measure()'s
  // size; lines are placed by `align`. False for empty text or no font.
  bool Render(std::string_view utf8, float size, bool bold, HAlign align, Image& out);
  // The same text as glyph rectangles, pixel for pixel where Render() puts
  // its coverage (a glyph taller than the ascent pokes above the box rather
  // than shifting its line). False for empty text or no font.
  bool Layout(std::string_view utf8, float size, bool bold, HAlign align, TextLayout& out);
  // A glyph's coverage, rasterized once and kept. A code point the face
  // lacks gets the face's missing-glyph box, the width Measure() gives it.
  // Null when no font is available.
  const GlyphBitmap* Glyph(const GlyphKey& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::render
