/*
 * Turns meshes into small pictures and builds the flat cards that show them. Add stores four
 * turned copies of a model with their extents in each view, and each copy owns one row of the
 * atlas, with one cell per view. Append uses those extents to size the cards and the row number to
 * find their texture coordinates, while Paint rasterizes the same rows into the same cells, so
 * both must agree on the layout. Texture coordinates depend on the number of rows, so add all
 * models before the first Append and do not add more before Paint.
 */
#include "platform/render/impostor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace kv::render {
namespace {

// 24 + 2 = 26 pixels, so the atlas is 4 * 26 = 104 wide, and one model with its four turns is also
// 104 high.
constexpr int kCell = ImpostorAtlas::kPicturePixels + 2;  // a pixel of margin all round
// Three per axis gives 9 samples a texel and a 72 x 72 sample grid per picture.
constexpr int kSamples = 3;                               // per texel and axis: edges by coverage

struct View {
  Vec3 forward;  // the way the viewer looks
  Vec3 right;    // the viewer's right (left-handed: cross(up, forward))
};
constexpr std::array<View, ImpostorAtlas::kViews> kViewDirections = {{
    {{0, 0, 1}, {1, 0, 0}},
    {{0, 0, -1}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, 0, 1}},
}};

// The lit colour of a face, as the mesh program works it out per vertex
// for a lit, one-sided, vertex-coloured material (no shadow map).
Vec3 LitColor(const Vec3& normal, const Color& albedo, const Environment& e) {
  // The sun's direction points the way the light travels, hence the minus. A zero vector cannot be
  // normalized, so it is replaced by light falling straight down.
  const Vec3 toSun = -glm::normalize(glm::length(e.sun.direction) > 0 ? e.sun.direction : Vec3(0, -1, 0));
  const float ndl = std::max(glm::dot(normal, toSun), 0.0f);
  const Vec3 sky = Vec3(e.ambient.sky.r, e.ambient.sky.g, e.ambient.sky.b) * e.ambient.intensity;
  const Vec3 ground = Vec3(e.ambient.ground.r, e.ambient.ground.g, e.ambient.ground.b) * e.ambient.intensity;
  // Blends by how far the face looks up: normal.y = 1 gives pure sky, 0 an even mix, -1 pure
  // ground.
  const Vec3 ambient = glm::mix(ground, sky, normal.y * 0.5f + 0.5f);
  const Vec3 sun = Vec3(e.sun.color.r, e.sun.color.g, e.sun.color.b) * (e.sun.intensity * ndl);
  return glm::clamp(Vec3(albedo.r, albedo.g, albedo.b) * (ambient + sun), Vec3(0.0f), Vec3(1.0f));
}

// Index of the pixel's red byte; the image is row by row with 4 bytes a pixel.
size_t Offset(const Image& image, int x, int y) { return (static_cast<size_t>(y) * image.width + x) * 4; }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Pushes kTurns consecutive rows, so model i owns rows 4i to 4i + 3. Append relies on that order
// when it computes its row.
int ImpostorAtlas::Add(const MeshData& model) {
  for (int turn = 0; turn < kTurns; ++turn) {
    Model m;
    m.mesh = model;
    const Mat4 r = glm::rotate(Mat4(1.0f), glm::radians(90.0f * static_cast<float>(turn)), Vec3(0, 1, 0));
    // Only the positions are turned. Paint takes face normals from them and does not read the
    // stored ones.
    for (Vec3& p : m.mesh.positions) p = Vec3(r * Vec4(p, 1.0f));
    // An empty model keeps zero extents; starting from the float limits without any point to
    // shrink them would leave huge values for Append to use.
    if (!model.positions.empty()) {
      m.bottom = std::numeric_limits<float>::max();
      m.top = std::numeric_limits<float>::lowest();
      m.left.fill(std::numeric_limits<float>::max());
      m.right.fill(std::numeric_limits<float>::lowest());
      for (const Vec3& p : m.mesh.positions) {
        m.bottom = std::min(m.bottom, p.y);
        m.top = std::max(m.top, p.y);
        for (size_t k = 0; k < kViews; ++k) {
          // Signed distance along the viewer's right, so the same point can count as left in one
          // view and right in the opposite one.
          const float x = glm::dot(p, kViewDirections[k].right);
          m.left[k] = std::min(m.left[k], x);
          m.right[k] = std::max(m.right[k], x);
        }
      }
    }
    models_.push_back(std::move(m));
  }
  return ModelCount() - 1;
}

int ImpostorAtlas::Width() const { return kViews * kCell; }
// At least one row, so an empty atlas still has a real size and Append's division by the height is
// never by zero.
int ImpostorAtlas::Height() const { return std::max<int>(1, static_cast<int>(models_.size())) * kCell; }

void ImpostorAtlas::Append(MeshData& out, int model, const Mat4& pose, const Color& tint) const {
  if (model < 0 || model >= ModelCount()) return;
  const Vec3 at(pose[3]);
  // The lengths of the pose's axis columns give the scale free of rotation.
  const Vec3 scale(glm::length(Vec3(pose[0])), glm::length(Vec3(pose[1])), glm::length(Vec3(pose[2])));
  // The quarter turn that carries the model's +z nearest to where the pose carries it.
  const Vec3 forward(pose[2]);
  // Add's turn by angle a carries +z to (sin a, 0, cos a), so the largest dot product marks the
  // nearest turn. A pose facing +x scores 1 at 90 degrees and picks turn 1. On an equal score the
  // earlier turn stays.
  int turn = 0;
  float best = std::numeric_limits<float>::lowest();
  for (int t = 0; t < kTurns; ++t) {
    const float a = glm::radians(90.0f * static_cast<float>(t));
    const float d = glm::dot(forward, Vec3(std::sin(a), 0, std::cos(a)));
    if (d > best) best = d, turn = t;
  }
  const int row = model * kTurns + turn;
  const Model& m = models_[static_cast<size_t>(row)];
  // Paired with the base colour in ImpostorMaterial: a tint of 1.2 is stored as 0.96 and
  // multiplied by 1.25 when drawn. Alpha is not scaled, since the material's alpha is 1.
  const Color c{tint.r / kTintHeadroom, tint.g / kTintHeadroom, tint.b / kTintHeadroom, tint.a};
  const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  // Image rows run top down; v = 0 is the image's bottom row.
  const float v1 = 1.0f - static_cast<float>(row * kCell + 1) / h;
  // The + 1 skips the cell's margin. In an atlas of one model, 104 high, row 1 starts at pixel 26,
  // so its picture runs from v1 = 1 - 27/104 down to v0 = 1 - 51/104.
  const float v0 = 1.0f - static_cast<float>(row * kCell + 1 + kPicturePixels) / h;
  const Vec3 bottom(0, m.bottom * scale.y, 0), top(0, m.top * scale.y, 0);
  for (int k = 0; k < kViews; ++k) {
    const View& view = kViewDirections[static_cast<size_t>(k)];
    const float across = glm::dot(glm::abs(view.right), scale);  // the pose's scale along the viewer's right
    const Vec3 l = view.right * (m.left[static_cast<size_t>(k)] * across);
    const Vec3 r = view.right * (m.right[static_cast<size_t>(k)] * across);
    const float u0 = static_cast<float>(k * kCell + 1) / w, u1 = static_cast<float>(k * kCell + 1 + kPicturePixels) / w;
    // Indices count from the vertices already in `out`, so cards can follow other geometry in one
    // mesh.
    const auto first = static_cast<uint32_t>(out.positions.size());
    // Bottom left, top left, top right, bottom right, seen by the viewer:
    // clockwise, so the card's front faces them.
    out.positions.insert(out.positions.end(), {at + l + bottom, at + l + top, at + r + top, at + r + bottom});
    out.uvs.insert(out.uvs.end(), {Vec2(u0, v0), Vec2(u0, v1), Vec2(u1, v1), Vec2(u1, v0)});
    out.normals.insert(out.normals.end(), 4, -view.forward);
    out.colors.insert(out.colors.end(), 4, c);
    out.indices.insert(out.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  // Meshes built without texture coordinates get them now, so the arrays agree.
  if (out.uvs.size() < out.positions.size()) out.uvs.insert(out.uvs.begin(), out.positions.size() - out.uvs.size(), Vec2(0));
}

Image ImpostorAtlas::Paint(const Environment& environment) const {
  Image image;
  image.width = Width();
  image.height = Height();
  image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
  constexpr int n = kPicturePixels * kSamples;
  std::vector<float> depth(static_cast<size_t>(n) * n);
  std::vector<Vec3> color(static_cast<size_t>(n) * n);
  for (int row = 0; row < static_cast<int>(models_.size()); ++row) {
    const Model& m = models_[static_cast<size_t>(row)];
    const MeshData& mesh = m.mesh;
    // A model without height would divide by zero in the vertical scale. Its cells stay
    // transparent but keep their place, so later rows do not shift.
    if (mesh.indices.empty() || m.top <= m.bottom) continue;
    for (int k = 0; k < kViews; ++k) {
      const View& view = kViewDirections[static_cast<size_t>(k)];
      const float left = m.left[static_cast<size_t>(k)], right = m.right[static_cast<size_t>(k)];
      // Same guard for the width, as for a flat sheet seen edge-on: that view stays blank while
      // the others are painted.
      if (right <= left) continue;
      // Infinity doubles as the mark for a sample no face has covered; the averaging below tests
      // for it.
      std::fill(depth.begin(), depth.end(), std::numeric_limits<float>::infinity());
      // Samples: x across the view from the model's left, y down from the top.
      const float sx = static_cast<float>(n) / (right - left), sy = static_cast<float>(n) / (m.top - m.bottom);
      // Parallel projection that stretches the model's extents over the whole 72 x 72 grid,
      // whatever its proportions; the card's size restores them. The third component is depth
      // along the view, smaller being nearer.
      auto project = [&](const Vec3& p) {
        return Vec3((glm::dot(p, view.right) - left) * sx, (m.top - p.y) * sy, glm::dot(p, view.forward));
      };
      for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& pa = mesh.positions[mesh.indices[t]];
        const Vec3& pb = mesh.positions[mesh.indices[t + 1]];
        const Vec3& pc = mesh.positions[mesh.indices[t + 2]];
        const Vec3 cross = glm::cross(pb - pa, pc - pa);
        const float len = glm::length(cross);
        if (len <= 0) continue;
        const Vec3 normal = cross / len;
        if (glm::dot(normal, view.forward) >= 0) continue;  // faces away: culled, as on screen
        // One colour for the whole face, taken from its first corner, so colours that differ
        // between corners are not blended.
        const Color albedo = mesh.colors.empty() ? Color{1, 1, 1, 1} : mesh.colors[mesh.indices[t]];
        const Vec3 lit = LitColor(normal, albedo, environment);
        const Vec3 a = project(pa), b = project(pb), c = project(pc);
        // Twice the signed area on the grid. Its sign cancels in the weights below, so the inside
        // test works for either winding.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-12f) continue;
        // Clamped to the grid, since rounding outwards can step past its edge and index outside
        // the buffers.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Barycentric weights at the sample's centre: they add up to 1, and a negative one
            // means the centre lies outside the triangle.
            const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float wc = 1.0f - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const float z = wa * a.z + wb * b.z + wc * c.z;
            const size_t i = static_cast<size_t>(y) * n + static_cast<size_t>(x);
            // At equal depth the face drawn first stays.
            if (z >= depth[i]) continue;
            depth[i] = z;
            color[i] = lit;
          }
      }
      // Down to texels: the mean colour of the covered samples, alpha the share covered.
      const int cellX = k * kCell, cellY = row * kCell;
      for (int ty = 0; ty < kPicturePixels; ++ty)
        for (int tx = 0; tx < kPicturePixels; ++tx) {
          Vec3 sum(0.0f);
          int covered = 0;
          for (int j = 0; j < kSamples; ++j)
            for (int i = 0; i < kSamples; ++i) {
              // Texel tx owns sample columns 3 * tx to 3 * tx + 2, so tx = 1 reads columns 3, 4
              // and 5; rows work the same way.
              const size_t s = static_cast<size_t>(ty * kSamples + j) * n + static_cast<size_t>(tx * kSamples + i);
              if (std::isinf(depth[s])) continue;
              sum += color[s];
              ++covered;
            }
          if (!covered) continue;
          uint8_t* px = &image.rgba[Offset(image, cellX + 1 + tx, cellY + 1 + ty)];
          // Dividing by the covered count, not by 9, keeps edge colours from darkening; coverage
          // goes into alpha alone. Five covered samples give 5/9, stored as 142.
          const Vec3 mean = sum / static_cast<float>(covered);
          px[0] = Byte(mean.r), px[1] = Byte(mean.g), px[2] = Byte(mean.b);
          px[3] = Byte(static_cast<float>(covered) / (kSamples * kSamples));
        }
      // Uncovered texels of the cell, margin included, take the colour of
      // their covered neighbours, a ring at a time.
      std::array<bool, kCell * kCell> known{};
      // One covered sample already gives alpha 28, so alpha above 0 finds each painted texel.
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) known[y * kCell + x] = image.rgba[Offset(image, cellX + x, cellY + y) + 3] > 0;
      // Three passes spread colour at most three texels outwards. Alpha stays 0, so the shape does
      // not grow.
      for (int pass = 0; pass < 3; ++pass) {
        struct Fill {
          int x, y;
          std::array<uint8_t, 3> rgb;
        };
        // Collected first and written after the scan, so a pass reads only colours known before it
        // began and the result does not lean towards the scan direction.
        std::vector<Fill> fills;
        for (int y = 0; y < kCell; ++y)
          for (int x = 0; x < kCell; ++x) {
            if (known[y * kCell + x]) continue;
            std::array<int, 3> sum{};
            int count = 0;
            for (int qy = std::max(0, y - 1); qy <= std::min(kCell - 1, y + 1); ++qy)
              for (int qx = std::max(0, x - 1); qx <= std::min(kCell - 1, x + 1); ++qx) {
                if (!known[qy * kCell + qx]) continue;
                const uint8_t* q = &image.rgba[Offset(image, cellX + qx, cellY + qy)];
                for (int ch = 0; ch < 3; ++ch) sum[ch] += q[ch];
                ++count;
              }
            if (!count) continue;
            Fill f{x, y, {}};
            // Adding half the count rounds to nearest: a sum of 5 over 2 neighbours gives (5 + 1)
            // / 2 = 3.
            for (int ch = 0; ch < 3; ++ch) f.rgb[ch] = static_cast<uint8_t>((sum[ch] + count / 2) / count);
            fills.push_back(f);
          }
        // Nothing left to fill, or a cell with no covered texel to spread from.
        if (fills.empty()) break;
        for (const Fill& f : fills) {
          std::copy(f.rgb.begin(), f.rgb.end(), &image.rgba[Offset(image, cellX + f.x, cellY + f.y)]);
          known[f.y * kCell + f.x] = true;
        }
      }
    }
  }
  return image;
}

Material ImpostorMaterial(TextureId pictures) {
  Material m;
  m.baseColor = {ImpostorAtlas::kTintHeadroom, ImpostorAtlas::kTintHeadroom, ImpostorAtlas::kTintHeadroom, 1};
  m.texture = pictures;
  // Paint has already put sun and ambient light into the pictures; lighting them again would apply
  // it twice.
  m.lit = false;
  m.receiveShadows = false;
  m.cutout = true;
  return m;
}

}  // namespace kv::render
