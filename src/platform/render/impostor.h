// Impostors: a prop far away drawn as a few flat cards carrying pictures of
// it, instead of its faces. A software rasterizer pays for every small far
// triangle (its vertices, its set-up, a fragment block of 16 pixels for each
// 4x4 block it touches); a card is a handful of vertices and covers the
// prop's few pixels once.
//
// Each model gets four pictures, looking along +z, -z, +x and -x, painted
// once on the CPU from its faces with the scene's sun and ambient light (so
// the sunny and the shaded side each show where they should), and that for
// the model turned by 0, 90, 180 and 270 degrees about y. A placed prop
// becomes two crossed pairs of back-to-back cards standing on its anchor,
// each card facing the viewer whose picture it carries; back-face culling
// keeps the two that face the camera. The cards keep the axes of the world
// (the light in the pictures is the world's) and show the model turned by
// the quarter turn nearest the prop's own.
//
//   ImpostorAtlas atlas;
//   const int tree = atlas.Add(treeMesh);                 // at layout time
//   atlas.Append(far, tree, pose, tint);                  // per placed tree
//   Image pictures = atlas.Paint(environment);            // once the scene's light is known
//   Material m = ImpostorMaterial(renderer.CreateTexture(pictures, ImpostorAtlas::kTexture));
#pragma once

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace kv::render {

class ImpostorAtlas {
 public:
  static constexpr int kViews = 4;  // looking along +z, -z, +x, -x
  static constexpr int kTurns = 4;  // the model turned by 0, 90, 180, 270 degrees about y
  // Pixels of a picture per side (its cell has a pixel of margin more).
  // About a pixel of picture to a pixel of screen for a 6 m tree at 230 m
  // on a 720-pixel-high view.
  static constexpr int kPicturePixels = 24;
  // The colours of a card's vertices are the tint over this, and the
  // material's base colour brings it back (vertex colours are 8-bit, so a
  // tint a little over 1 would be clipped).
  static constexpr float kTintHeadroom = 1.25f;
  // How the pictures are sampled: linear, no mipmaps (the cells would bleed
  // into each other in the small levels).
  static constexpr TextureSettings kTexture{TextureFilter::Nearest, TextureWrap::Clamp};

  // Adds a model standing on its origin (y up), flat-shaded with vertex
  // colours as the props are; returns its index. A model with no triangles
  // gets empty pictures.
  int Add(const MeshData& model);
  int ModelCount() const { return static_cast<int>(models_.size()) / kTurns; }

  // Appends the cards of model `model` posed by `pose` (its translation, its
  // scale along each axis and the quarter turn about y nearest its rotation)
  // to `out`, their vertex colours the tint. Out-of-range models append nothing.
  void Append(MeshData& out, int model, const Mat4& pose, const Color& tint = {1, 1, 1, 1}) const;
  // Vertices and indices one Append adds.
  static constexpr size_t kVertices = 4 * kViews, kIndices = 6 * kViews;

  // The pictures of every model, lit as the mesh program lights a lit,
  // vertex-coloured, one-sided material under `environment`'s sun and
  // ambient (no fog: the cards are fogged when drawn). Alpha 255 where the
  // model covers a texel, 0 elsewhere; the colour of uncovered texels is
  // their covered neighbours', so filtering brings in no dark rims.
  Image Paint(const Environment& environment) const;
  int Width() const;
  int Height() const;

 private:
  struct Model {
    MeshData mesh;
    // Metres the model reaches to the viewer's left (negative) and right in each view.
    std::array<float, kViews> left{}, right{};
    float bottom = 0, top = 0;  // metres, y
  };
  std::vector<Model> models_;  // a row of pictures each: every model kTurns times, turned
};

// The material cards are drawn with: their pictures already hold the light,
// vertex colours tint them, the fog fades them, texels under half alpha are
// not drawn.
Material ImpostorMaterial(TextureId pictures);

}  // namespace kv::render
