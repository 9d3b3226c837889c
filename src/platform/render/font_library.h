// Fonts for the renderer (private to this folder): fontconfig finds the
// family's regular and bold files, SDL_ttf rasterizes UTF-8 strings. Needs
// no video subsystem, so the null backend measures text exactly as the GL
// backend draws it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/math.h"
#include "platform/render/render_types.h"
#include "platform/render/ui_types.h"

namespace kv::render {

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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::render
