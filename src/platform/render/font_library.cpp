#include "platform/render/font_library.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

namespace kv::render {
namespace {

// Font file for a family and weight, through fontconfig. Empty if none.
std::string FindFontFile(const std::string& family, bool bold) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
    }
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily &&
        family != reinterpret_cast<const char*>(matchedFamily)) {
      Log("render: font family " + family + " not installed, using " + reinterpret_cast<const char*>(matchedFamily));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

size_t CountCodepoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

struct FontLibrary::Impl {
  std::string family;
  bool ttfUp = false;
  std::string files[2];               // regular, bold
  std::map<int, TTF_Font*> fonts[2];  // by pixel size
  bool warned = false;

  TTF_Font* Get(int px, bool bold) {
    if (!ttfUp) return nullptr;
    const int b = bold ? 1 : 0;
    auto it = fonts[b].find(px);
    if (it != fonts[b].end()) return it->second;
    TTF_Font* font = nullptr;
    const std::string& file = files[b].empty() ? files[0] : files[b];
    if (!file.empty()) {
      font = TTF_OpenFont(file.c_str(), px);
      if (!font && !warned) {
        Log(std::string("render: cannot open font ") + file + ": " + TTF_GetError());
        warned = true;
      }
      if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts[b][px] = font;  // remember failures too
    return font;
  }
};

FontLibrary::FontLibrary(std::string family) : impl_(std::make_unique<Impl>()) {
  impl_->family = std::move(family);
  if (TTF_Init() != 0) {
    Log(std::string("render: SDL_ttf init failed: ") + TTF_GetError());
    return;
  }
  impl_->ttfUp = true;
  impl_->files[0] = FindFontFile(impl_->family, false);
  impl_->files[1] = FindFontFile(impl_->family, true);
  if (impl_->files[0].empty()) Log("render: no font found for family " + impl_->family + "; text will not draw");
}

FontLibrary::~FontLibrary() {
  for (auto& byBold : impl_->fonts) {
    for (auto& [px, font] : byBold) {
      if (font) TTF_CloseFont(font);
    }
  }
  if (impl_->ttfUp) TTF_Quit();
}

bool FontLibrary::Available() const { return impl_->ttfUp && !impl_->files[0].empty(); }

int FontLibrary::PixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 4, 512); }

Vec2 FontLibrary::Measure(std::string_view utf8, float size, bool bold) {
  const int px = PixelSize(size);
  const std::vector<std::string_view> lines = SplitLines(utf8);
  TTF_Font* font = impl_->Get(px, bold);
  if (!font) {
    size_t widest = 0;
    for (std::string_view l : lines) widest = std::max(widest, CountCodepoints(l));
    const float lineH = std::ceil(px * 1.17f);
    return Vec2(std::ceil(widest * px * (bold ? 0.62f : 0.56f)), lineH * lines.size());
  }
  int widest = 0;
  for (std::string_view l : lines) {
    if (l.empty()) continue;
    const std::string line(l);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  const int height = TTF_FontHeight(font) + TTF_FontLineSkip(font) * static_cast<int>(lines.size() - 1);
  return Vec2(static_cast<float>(widest), static_cast<float>(height));
}

bool FontLibrary::Render(std::string_view utf8, float size, bool bold, HAlign align, Image& out) {
  TTF_Font* font = impl_->Get(PixelSize(size), bold);
  if (!font || utf8.empty()) return false;
  const Vec2 box = Measure(utf8, size, bold);
  const int w = static_cast<int>(box.x), h = static_cast<int>(box.y);
  if (w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);

  const SDL_Color white{255, 255, 255, 255};
  const int skip = TTF_FontLineSkip(font);
  int top = 0;
  for (std::string_view l : SplitLines(utf8)) {
    if (!l.empty()) {
      const std::string line(l);
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), white);
      SDL_Surface* rgba = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
      if (glyphs) SDL_FreeSurface(glyphs);
      if (rgba) {
        const int lw = std::min(rgba->w, w);
        const int x0 = align == HAlign::Left ? 0 : align == HAlign::Center ? (w - lw) / 2 : w - lw;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h && top + y < h; ++y) {
          const auto* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
          uint8_t* dst = out.rgba.data() + (static_cast<size_t>(top + y) * w + x0) * 4;
          std::memcpy(dst, src, static_cast<size_t>(lw) * 4);
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
      }
    }
    top += skip;
  }
  return true;
}

}  // namespace kv::render
