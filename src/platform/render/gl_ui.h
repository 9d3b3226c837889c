// The 2D pass of the GL backend (private): quads, panels and text in
// submission order, all in one vertex buffer and one program.
//
// Glyphs of every face and pixel size in use live in one coverage atlas,
// rasterized when first drawn, so the texts of a screen are one draw. Panels
// and their shadows are a flat middle (the cheapest pixels there are) and a
// thin rim shaded as a rounded box; fills are flat. Quads are batched by
// program and texture, out of submission order only where nothing overlaps.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/font_library.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_resources.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/render_backend.h"

namespace kv::render {

// A texture packed in shelves: one channel read as white with the coverage
// in alpha (glyphs), or four stored as BGRA (pre-shaded panels). Pixels are
// kept on the CPU too, so a region is written once and only the rows that
// changed go to GL, once a frame at most.
class UiAtlas {
 public:
  struct Region {
    int x = 0, y = 0, w = 0, h = 0;  // texels, without the gutter
  };

  UiAtlas() = default;
  ~UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

  // channels: 1 (coverage) or 4 (BGRA bytes); sizes square, powers of two.
  bool Init(int channels, int startSize, int maxSize);
  // Room for w x h texels plus a one-texel gutter; grows the atlas (regions
  // keep their texels), at its largest takes rows of a taller shelf, and
  // gives nothing when even that finds no room.
  std::optional<Region> Allocate(int w, int h);
  // Copies texels into a region (its first row first, `channels` bytes a
  // texel) and repeats its edges into the gutter, so linear filtering never
  // reads a neighbour.
  void Write(const Region& r, const uint8_t* texels);
  // Forgets every region (the caller drops what it kept); `generation` moves on.
  void Clear();
  // Sends the atlas when rows were written since the last call (whole, into
  // a new texture: the frames in flight keep reading the old one).
  void Upload();

  GLuint texture() const { return texture_; }
  int size() const { return size_; }
  uint64_t generation() const { return generation_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  bool Grow();
  GLuint texture_ = 0;
  int channels_ = 1;
  int maxSize_ = 0;
  int size_ = 0;
  bool resized_ = false;
  std::vector<uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int nextY_ = 0;
  int dirtyY0_ = 0, dirtyY1_ = 0;  // rows [y0, y1) to upload
  uint64_t generation_ = 0;
};

class GlUi {
 public:
  GlUi() = default;
  ~GlUi();
  GlUi(const GlUi&) = delete;
  GlUi& operator=(const GlUi&) = delete;

  bool Init(ShaderDialect dialect);
  bool Render(const FrameData& frame, const GlResources& res, FontLibrary& fonts, Size target, FrameStats& stats);

 private:
  struct Vertex {
    float pos[2];
    float uv[2];  // atlas texels for glyphs, normalized for other textures
    uint32_t color;
    float shape[4];   // half size, radius, border width
    float shape2[4];  // softness, mode, local position
    uint32_t border;
  };
  // kPicture: the pre-shaded pictures, sampled as they stand (no colour to
  // interpolate and multiply: on llvmpipe's span path that alone costs
  // more than the sampling).
  enum Program { kTextured = 0, kShape = 1, kFlat = 2, kPicture = 3, kPrograms = 4 };
  enum Mode { kPanel = 1, kShadow = 2 };
  struct Box {
    float x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
  };
  // Quads drawn with one program and texture. A quad may join an earlier
  // batch when it overlaps nothing drawn after that batch, which keeps the
  // painter's order wherever it shows.
  struct Batch {
    int program = 0;
    GLuint texture = 0;  // 0 with kTextured: the glyph atlas
    Box bounds{0, 0, 0, 0};
    std::vector<Box> boxes;
    std::vector<Vertex> vertices;
  };
  // A text laid out once, kept while it is drawn.
  struct TextEntry {
    TextLayout layout;
    std::vector<UiAtlas::Region> regions;  // per glyph, valid for `generation`
    uint64_t generation = ~uint64_t{0};
    uint64_t lastUsed = 0;
  };

  // A panel and its shadow composed once into a small BGRA image: corners
  // and edges texel for pixel, the straight parts between them one texel
  // stretched along, the middle one flat colour. Kept per style, size and
  // position within a pixel (screens keep their panels still).
  struct BakedPanel {
    UiAtlas::Region region;
    int sx[4], sy[4];  // the zones' edges on screen, from the rect's whole-pixel corner
    int tx[4], ty[4];  // the same in texels, from the region's corner
    bool visible[9];   // zones with anything to draw (x fastest)
    uint32_t middle = 0;
    uint64_t lastUsed = 0;  // the frame it was last drawn in
  };
  static constexpr GLuint kPanelAtlas = ~0u - 1;  // a batch's texture: the panel atlas
  static constexpr int kBakeBudget = 65536;       // texels a frame may bake

  // A text over its shadow composed once into a BGRA picture (letters and
  // shadow in the order they would be blended): one quad and one blend a
  // pixel instead of two quads a glyph. Kept per text, style and colours.
  struct ComposedText {
    UiAtlas::Region region;
    int x0 = 0, y0 = 0;  // the picture's corner from the letters' box
    uint64_t lastUsed = 0;
  };

  // A picture is made for what was drawn unchanged for a while
  // (kUiFramesBeforePicture frames in a row): a panel or a text that moves
  // or changes often (a clock, a speed readout) is drawn as it comes, so the
  // atlas is not written, and sent again, for pictures used a few frames.
  struct Still {
    uint64_t first, last;  // frames of the run of frames it was drawn in
  };
  bool StillLongEnough(const std::string& key);
  // Texels: what fits the atlas (512 x 512) without crowding it.
  static constexpr int kPanelPictureMax = 256, kPictureMaxWidth = 480, kPictureMaxHeight = 128;
  // Frames a picture goes undrawn before it counts as stale, and between two
  // looks at whether a full atlas has enough of those to start afresh.
  static constexpr uint64_t kPictureAtlasRest = 120;
  int64_t StaleTexels() const;
  bool AddBakedPanel(const Rect& rect, const PanelStyle& style);
  bool AddComposedText(const TextEntry& e, float x, float y, const TextStyle& style, FontLibrary& fonts);
  bool BuildFrame(const FrameData& f, const GlResources& res, FontLibrary& fonts);
  std::vector<Vertex>& Add(int program, GLuint texture, const Box& box);
  void AddQuad(const Vec2 corners[4], const Rect& uv, uint32_t color, int program, GLuint texture);
  void AddFlat(const Box& b, uint32_t color);
  void AddShape(const Box& b, const Vec2& centre, const Vec2& half, float radius, float borderWidth, float softness,
                Mode mode, uint32_t color, uint32_t border);
  void AddPanel(const Rect& rect, const PanelStyle& style);
  void AddText(const Rect& rect, const TextStyle& style, const std::string& text, FontLibrary& fonts);
  const TextEntry* Text(const std::string& text, const TextStyle& style, FontLibrary& fonts);
  std::optional<UiAtlas::Region> GlyphRegion(const GlyphKey& key, FontLibrary& fonts);

  // Binds a framebuffer of the bound target's colour texture alone and
  // gives true, or leaves the binding and gives false (a window, or a
  // colour renderbuffer). `previous` is the binding to restore.
  bool BindColourOnly(GLint& previous);
  bool BuildPrograms(int set);

  // Two sets of the programs (textured, shapes, flat, pictures): per-quad
  // values as flat varyings, and interpolated. llvmpipe takes screen-aligned
  // quads as whole rectangles, and simple programs on a colour buffer with
  // no depth attached as 8-bit spans (several times cheaper a pixel), only
  // when no varying is flat; on its general path flat varyings are cheaper.
  UiProgram programs_[2][kPrograms];
  bool built_[2] = {false, false};
  Size screen_{0, 0};  // the target size the programs were last given
  GLuint fbo_ = 0;  // the target's colour texture alone
  GLuint fboColour_ = 0;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  UiAtlas atlas_;
  bool atlasFull_ = false;  // the atlas ran out of room during this frame's build
  UiAtlas panelAtlas_;  // the pictures of panels and of texts with shadows
  std::unordered_map<std::string, BakedPanel> panels_;
  std::unordered_map<std::string, ComposedText> composed_;
  std::unordered_map<std::string, Still> seen_;  // not yet made: since when each was drawn
  bool panelAtlasFull_ = false;  // no new pictures until it starts afresh
  uint64_t panelAtlasChecked_ = 0;  // the frame it was last looked at while full
  int baked_ = 0;                // texels baked this frame
  std::string panelKey_;
  std::vector<uint8_t> bake_;
  uint64_t frame_ = 0;
  std::unordered_map<std::string, TextEntry> texts_;
  std::unordered_map<uint64_t, UiAtlas::Region> glyphs_;
  std::string key_;
  std::string header_;  // the shader dialect's preamble
  std::vector<Batch> batches_;  // the first `used_` are this frame's
  size_t used_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Vertex> uploaded_;  // what the vertex buffer holds
};

}  // namespace kv::render
