// Plain value types shared by the renderer, its backends and content code:
// resource handles, images, bounds, materials and per-draw options.
// Units: metres, seconds, degrees; colours are display RGBA in [0, 1].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kv::render {

// Handles are small values; 0 means "none". The renderer hands them out and
// never reuses a value, so a stale handle just draws nothing.
struct MeshId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const MeshId&) const = default;
};
struct TextureId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TextureId&) const = default;
};
struct MaterialId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const MaterialId&) const = default;
};

// Width and height in pixels.
struct Size {
  int width = 0;   // pixels
  int height = 0;  // pixels
  bool operator==(const Size&) const = default;
};

// Axis-aligned rectangle. In UI calls: pixels, origin bottom-left, y up.
// In camera viewports: normalized [0, 1] of the render target, same origin.
struct Rect {
  float x = 0;  // left edge (pixels or normalized)
  float y = 0;  // bottom edge (pixels or normalized)
  float w = 0;  // width (pixels or normalized)
  float h = 0;  // height (pixels or normalized)
};

// RGBA8 pixels, top row first, 4 bytes per pixel, no padding.
struct Image {
  int width = 0;              // pixels
  int height = 0;             // pixels
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
  bool Empty() const { return width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4; }
  // Pixel at (x, y) counted from the top-left; {0,0,0,0} when out of range.
  Color At(int x, int y) const;
};

// World- or local-space axis-aligned box.
struct Aabb {
  Vec3 min{0.0f};  // metres
  Vec3 max{0.0f};  // metres
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Extents() const { return (max - min) * 0.5f; }
  bool Valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
  // Box containing this one after an affine transform.
  Aabb Transformed(const Mat4& m) const;
};

struct Sphere {
  Vec3 center{0.0f};  // metres
  float radius = 0;   // metres
};

enum class TextureFilter { Nearest, Linear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

struct TextureSettings {
  TextureFilter filter = TextureFilter::Trilinear;  // Trilinear builds mipmaps
  TextureWrap wrap = TextureWrap::Repeat;           // how UVs outside [0, 1] sample
};

// How a surface looks. A mesh with several sub-meshes takes one material per
// slot; swap the slot's MaterialId (or edit the material) at run time.
struct Material {
  Color baseColor{1, 1, 1, 1};     // multiplies texture and vertex colours; alpha used when transparent
  TextureId texture;               // optional; v = 0 is the bottom row of the image
  bool vertexColors = true;        // multiply by the mesh's vertex colours
  bool lit = true;                 // sun + hemisphere ambient + shadows; false = flat colour
  bool transparent = false;        // alpha blended, drawn after opaque geometry, back to front
  bool doubleSided = false;        // draw back faces too (foliage, flags)
  bool fog = true;                 // fades into the fog colour with distance
  bool receiveShadows = true;      // darkened by the sun's shadow map
  Color emissive{0, 0, 0, 1};      // added after lighting (rgb only), for flames and lamps
  float emissiveIntensity = 1.0f;  // scale on emissive rgb
  bool cutout = false;             // texels under half alpha are not drawn (pictures of props); takes no shadow map
};

// Per-draw switches of a mesh submission.
struct DrawOptions {
  bool castShadows = true;  // rendered into the sun's shadow map (transparent materials never cast)
  uint32_t layer = 1;       // bit mask; a camera draws it when (layer & camera.cullingMask) != 0
};

// What the last EndFrame did, for overlays and budget checks.
struct FrameStats {
  int cameras = 0;           // cameras rendered
  int meshesSubmitted = 0;   // DrawMesh calls
  int meshesVisible = 0;     // mesh draws that passed culling, summed over cameras
  int shadowCasters = 0;     // mesh draws rendered into the shadow map
  int drawCalls = 0;         // GL draw calls issued (0 in the null backend)
  int64_t triangles = 0;     // triangles sent to the GPU (0 in the null backend)
  int particles = 0;         // live particles drawn, summed over emitters
  int uiQuads = 0;           // UI quads, panels and texts submitted
  int textCacheEntries = 0;  // texts laid out and kept (their glyphs live in the UI atlas)
  int programsBuilt = 0;     // mesh programs compiled in the frame (a stall a warm-up saves)
  int64_t presentedNs = 0;   // steady clock when the swap returned (0 when nothing was presented)
};

}  // namespace kv::render
