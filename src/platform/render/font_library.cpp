/*
 * Turns UTF-8 text into measurements, a finished image or a list of glyph rectangles, all from
 * fonts opened at whole pixel sizes. Measure, Render and Layout get their font from Impl::Get,
 * which triggers the file lookup on first use and keeps each opened size, so all three agree on
 * metrics. Render and Layout both take their box from Measure and then walk the same split lines.
 * Layout also needs single glyphs, which Impl::Glyph rasterizes once into a cache that Bound
 * empties between uses. Without a font, Measure falls back to an estimate and the drawing calls
 * report failure.
 */
#include "platform/render/font_library.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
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
  // Both substitutions must run before the match: they apply the user's configuration and fill in
  // the properties left unset. The match is then the closest font, not necessarily one of the
  // family asked for, so the name is compared below.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to the match pattern, so it is copied before that pattern is destroyed.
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

// The views point into `text`, which must outlive them. There is one more line than there are
// newlines: "a\n" gives "a" and an empty line, and empty text gives one empty line, so the result
// is never empty.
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
  // Continuation bytes look like 10xxxxxx and are not counted: C3 A9 is two bytes but one code
  // point.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Next code point of UTF-8 text from `i`, as SDL_ttf reads it: a broken
// sequence is U+FFFD and skips one byte.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  // Covers a byte that cannot start a sequence and a sequence cut off by the end of the text,
  // before any byte past the end is read.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
  // three extra bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is dropped, so the byte that broke the sequence is decoded on its own
      // next: C3 41 gives U+FFFD, then 'A'.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The reverse of NextCodepoint for a valid code point: 0x20AC becomes E2 82 AC.
std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

int SizeWidth(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

// What the layout needs of a glyph besides its coverage.
struct GlyphEntry {
  GlyphBitmap bitmap;
  int advance64 = 0;  // pen advance, 1/64 pixel
  int minX = 0;       // left bearing, whole pixels
};

}  // namespace

struct FontLibrary::Impl {
  std::string family;
  // Set only once TTF_Init has succeeded; font lookup, opening and the final TTF_Quit all depend
  // on it.
  bool ttfUp = false;
  std::string files[2];               // regular, bold
  std::map<int, TTF_Font*> fonts[2];  // by pixel size
  // Limits the log to one failed open per library, whatever the sizes and weights tried later.
  bool warned = false;
  // Keyed by GlyphKey::Packed(). Inserting never moves an element of an unordered_map, so Layout
  // can hold entry pointers while it adds more glyphs; clear() is what ends them.
  std::unordered_map<uint64_t, GlyphEntry> glyphs;
  // Texts that grow or shrink visit many sizes: past this many glyphs the
  // kept ones are let go (at the start of a call, never while one holds them)
  // and rasterized again when needed.
  static constexpr size_t kMaxGlyphs = 8192;
  void Bound() {
    if (glyphs.size() > kMaxGlyphs) glyphs.clear();
  }

  const GlyphEntry* Glyph(const GlyphKey& key);

  // The font files, looked up when text is first measured or drawn (a run
  // that shows no text, headless, never starts fontconfig).
  bool looked = false;
  void Look() {
    if (looked || !ttfUp) return;
    // Set before the search, so a family that is not found is not searched for again on every
    // call.
    looked = true;
    files[0] = FindFontFile(family, false);
    files[1] = FindFontFile(family, true);
    if (files[0].empty()) Log("render: no font found for family " + family + "; text will not draw");
  }

  TTF_Font* Get(int px, bool bold) {
    if (!ttfUp) return nullptr;
    Look();
    const int b = bold ? 1 : 0;
    auto it = fonts[b].find(px);
    // May be null: a size that failed to open stays failed.
    if (it != fonts[b].end()) return it->second;
    TTF_Font* font = nullptr;
    // Bold text uses the regular file when no bold one was found.
    const std::string& file = files[b].empty() ? files[0] : files[b];
    if (!file.empty()) {
      font = TTF_OpenFont(file.c_str(), px);
      if (!font && !warned) {
        Log(std::string("render: cannot open font ") + file + ": " + TTF_GetError());
        warned = true;
      }
      // Hinting affects both metrics and coverage, so it is set before the font is handed out to
      // measure or draw.
      if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts[b][px] = font;  // remember failures too
    return font;
  }
};

// SDL_ttf places a line's glyphs at pen positions kept in 1/64 pixel but
// reports advances rounded to whole pixels; the exact advance is read off a
// run of 129 copies of the glyph (its width less one copy's, over 128).
// The coverage is SDL_ttf's own for the glyph alone, cropped to its ink.
const GlyphEntry* FontLibrary::Impl::Glyph(const GlyphKey& key) {
  auto it = glyphs.find(key.Packed());
  if (it != glyphs.end()) return &it->second;
  TTF_Font* font = Get(key.pixelSize, key.bold);
  if (!font) return nullptr;
  GlyphEntry e;
  const std::string one = Utf8(key.codepoint);
  std::string run;
  run.reserve(one.size() * 129);
  for (int i = 0; i < 129; ++i) run += one;
  // The difference is 128 advances in pixels; times 64 for the unit and over 128 copies leaves a
  // division by 2. An advance of 7.25 pixels gives a difference of 928, stored as 464, which is
  // 7.25 * 64.
  e.advance64 = static_cast<int>(std::lround((SizeWidth(font, run) - SizeWidth(font, one)) / 2.0));
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, key.codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) e.minX = minx;
  const int above = std::max(0, maxy - TTF_FontAscent(font));  // rows the glyph's own surface adds on top
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font, key.codepoint, white);
  // RGBA32 fixes the byte order in memory on any platform, so alpha is the fourth byte of each
  // pixel.
  SDL_Surface* rgba = glyph ? SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (glyph) SDL_FreeSurface(glyph);
  if (rgba) {
    SDL_LockSurface(rgba);
    auto alphaAt = [&](int x, int y) {
      return static_cast<const uint8_t*>(rgba->pixels)[static_cast<size_t>(y) * rgba->pitch + static_cast<size_t>(x) * 4 + 3];
    };
    // The bounds start inside out. A glyph without ink never changes them, x1 stays below x0, and
    // the bitmap keeps its zero size.
    int x0 = rgba->w, x1 = -1, y0 = rgba->h, y1 = -1;
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x)
        if (alphaAt(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 >= x0) {
      GlyphBitmap& b = e.bitmap;
      b.width = x1 - x0 + 1;
      b.height = y1 - y0 + 1;
      b.left = std::min(0, minx) + x0;  // the surface starts at the ink when the bearing is negative
      // With a glyph top of 30 over an ascent of 27, `above` is 3, and ink in the surface's first
      // row gets top -3.
      b.top = y0 - above;
      b.alpha.resize(static_cast<size_t>(b.width) * b.height);
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) b.alpha[static_cast<size_t>(y) * b.width + x] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
  }
  // Stored even when no coverage came out, so blanks keep their advance and are not rasterized
  // again.
  return &glyphs.emplace(key.Packed(), std::move(e)).first->second;
}

FontLibrary::FontLibrary(std::string family) : impl_(std::make_unique<Impl>()) {
  impl_->family = std::move(family);
  // A failure leaves a usable object: Measure estimates, while Render, Layout and Glyph report
  // that there is no font.
  if (TTF_Init() != 0) {
    Log(std::string("render: SDL_ttf init failed: ") + TTF_GetError());
    return;
  }
  impl_->ttfUp = true;
}

FontLibrary::~FontLibrary() {
  for (auto& byBold : impl_->fonts) {
    for (auto& [px, font] : byBold) {
      // Null entries are remembered failures. Fonts must be closed before TTF_Quit.
      if (font) TTF_CloseFont(font);
    }
  }
  if (impl_->ttfUp) TTF_Quit();
}

bool FontLibrary::Available() const {
  // The first call may run the fontconfig search, even though the method is const.
  impl_->Look();
  return impl_->ttfUp && !impl_->files[0].empty();
}

// Halves round away from zero, so 12.5 becomes 13. The upper limit keeps the size within
// GlyphKey's 16 bits.
int FontLibrary::PixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 4, 512); }

Vec2 FontLibrary::Measure(std::string_view utf8, float size, bool bold) {
  const int px = PixelSize(size);
  const std::vector<std::string_view> lines = SplitLines(utf8);
  TTF_Font* font = impl_->Get(px, bold);
  if (!font) {
    size_t widest = 0;
    for (std::string_view l : lines) widest = std::max(widest, CountCodepoints(l));
    const float lineH = std::ceil(px * 1.17f);
    // For example, "Hello\nyou" at 16 pixels regular is 5 * 16 * 0.56 = 44.8, so 45 wide, and two
    // lines of 19, so 38 high.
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
  // Text made only of newlines has no width and ends here, with `out` untouched.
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
        // Clamped to the box so that the row copy below cannot run past the image's row.
        const int lw = std::min(rgba->w, w);
        const int x0 = align == HAlign::Left ? 0 : align == HAlign::Center ? (w - lw) / 2 : w - lw;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h && top + y < h; ++y) {
          // Surface rows are `pitch` bytes apart and may be padded; the image's rows are packed.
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

const GlyphBitmap* FontLibrary::Glyph(const GlyphKey& key) {
  // Trimming comes before the lookup, so the returned pointer is good at least until the next
  // Glyph or Layout call.
  impl_->Bound();
  const GlyphEntry* e = impl_->Glyph(key);
  return e ? &e->bitmap : nullptr;
}

bool FontLibrary::Layout(std::string_view utf8, float size, bool bold, HAlign align, TextLayout& out) {
  out.glyphs.clear();
  out.width = out.height = 0;
  const int px = PixelSize(size);
  TTF_Font* font = impl_->Get(px, bold);
  if (!font || utf8.empty()) return false;
  const Vec2 box = Measure(utf8, size, bold);
  out.width = static_cast<int>(box.x);
  out.height = static_cast<int>(box.y);
  if (out.width <= 0 || out.height <= 0) return false;
  impl_->Bound();
  const int skip = TTF_FontLineSkip(font);
  int top = 0;
  struct Pen {
    const GlyphEntry* glyph;
    GlyphKey key;
    int x;
  };
  std::vector<Pen> line;
  for (std::string_view l : SplitLines(utf8)) {
    if (!l.empty()) {
      line.clear();
      int pen64 = 0, minX = 0;
      for (size_t i = 0; i < l.size();) {
        const GlyphKey key{NextCodepoint(l, i), static_cast<uint16_t>(px), bold};
        const GlyphEntry* g = impl_->Glyph(key);
        // NextCodepoint has already moved `i` on, so skipping here cannot loop forever.
        if (!g) continue;
        const int x = pen64 >> 6;  // whole pixels, rounded down as SDL_ttf does
        // Tracks ink that reaches left of the line's start. A first glyph with bearing -2 makes
        // this -2, and subtracting it below moves the whole line right by 2, putting that ink at
        // x0.
        minX = std::min(minX, x + g->minX);
        line.push_back(Pen{g, key, x});
        // The fraction carries over: advances of 464 put the pens at 0, 7, 14, 21 and then 29,
        // where whole-pixel advances of 7 would give 28.
        pen64 += g->advance64;
      }
      // Lines are placed by their own width, as Render() places them.
      const int lw = std::min(SizeWidth(font, std::string(l)), out.width);
      const int x0 = align == HAlign::Left ? 0 : align == HAlign::Center ? (out.width - lw) / 2 : out.width - lw;
      for (const Pen& p : line) {
        const GlyphBitmap& b = p.glyph->bitmap;
        if (b.width <= 0) continue;
        // The key is stored rather than the entry pointer, so a layout stays meaningful after the
        // glyph cache is emptied.
        out.glyphs.push_back(TextLayout::Placed{p.key, x0 - minX + p.x + b.left, top + b.top, b.width, b.height});
      }
    }
    // Outside the check above, so empty lines take up their height too.
    top += skip;
  }
  return true;
}

}  // namespace kv::render
