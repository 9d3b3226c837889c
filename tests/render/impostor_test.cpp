// Impostor cards: the pictures painted from a model, the cards that carry
// them, and the cards drawn in place of the model far away.
#include <gtest/gtest.h>

#include "platform/render/impostor.h"
#include "render_test_support.h"

namespace kv::render {
namespace {

using testing::Near;
using testing::Str;

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kWhite{1, 1, 1, 1},
    kBlack{0, 0, 0, 1};

// A 2 m cube standing on the origin, each side its own colour: +x red,
// -x green, +z blue, -z yellow, top and bottom white.
MeshData ColouredCube() {
  MeshData cube = primitives::Box({2, 2, 2});
  for (Vec3& p : cube.positions) p.y += 1;
  cube.MakeFlatShaded();
  cube.colors.resize(cube.positions.size());
  for (size_t i = 0; i < cube.positions.size(); ++i) {
    const Vec3& n = cube.normals[i];
    cube.colors[i] = n.x > 0.5f ? kRed : n.x < -0.5f ? kGreen : n.z > 0.5f ? kBlue : n.z < -0.5f ? kYellow : kWhite;
  }
  return cube;
}

// A cone 2 m high on the origin: narrow at the top of its pictures.
MeshData Cone() {
  MeshData cone = primitives::Cone(1, 2, 12);
  for (Vec3& p : cone.positions) p.y += 1;
  cone.SetColor(kWhite);
  return cone;
}

// Ambient only (white, full strength) or half ambient and a half-strength
// sun shining along +x, lighting the faces that look along -x.
Environment Light(bool sun) {
  Environment e;
  e.ambient.sky = e.ambient.ground = kWhite;
  e.ambient.intensity = sun ? 0.5f : 1.0f;
  e.sun.direction = {1, 0, 0};
  e.sun.color = kWhite;
  e.sun.intensity = sun ? 0.5f : 0.0f;
  return e;
}

Color Texel(const Image& img, const Vec2& uv) {
  const int x = std::clamp(static_cast<int>(uv.x * img.width), 0, img.width - 1);
  const int y = std::clamp(static_cast<int>((1.0f - uv.y) * img.height), 0, img.height - 1);
  return img.At(x, y);
}

// The cards of one Append: card k is vertices 4k..4k+3 (bottom left, top
// left, top right, bottom right as its viewer sees it).
struct Card {
  Vec3 corner[4];
  Vec2 uv[4];
  Vec3 Facing() const { return glm::normalize(glm::cross(corner[1] - corner[0], corner[2] - corner[0])); }
  Vec2 Uv(float across, float up) const {  // 0..1 from the bottom left
    return glm::mix(glm::mix(uv[0], uv[3], across), glm::mix(uv[1], uv[2], across), up);
  }
};
Card CardOf(const MeshData& m, size_t first, int k) {
  Card c;
  for (int i = 0; i < 4; ++i) {
    c.corner[i] = m.positions[first + 4 * k + i];
    c.uv[i] = m.uvs[first + 4 * k + i];
  }
  return c;
}

// Which way each card's viewer looks, and the side of the cube it sees.
struct ViewCase {
  Vec3 looking;
  Color ambientOnly, sunAlongX;
};
const ViewCase kViewCases[] = {
    {{0, 0, 1}, kYellow, Color{0.5f, 0.5f, 0, 1}},  // the -z side; the sun grazes it
    {{0, 0, -1}, kBlue, Color{0, 0, 0.5f, 1}},
    {{1, 0, 0}, kGreen, kGreen},                     // the -x side, in full sun
    {{-1, 0, 0}, kRed, Color{0.5f, 0, 0, 1}},       // the +x side, in the shade
};

// The colour of the cube's side whose outward normal is nearest `n` (cube space).
Color CubeSide(const Vec3& n) {
  const Vec3 a = glm::abs(n);
  if (a.x >= a.y && a.x >= a.z) return n.x > 0 ? kRed : kGreen;
  if (a.z >= a.y) return n.z > 0 ? kBlue : kYellow;
  return kWhite;
}

TEST(ImpostorAtlas, EachCardShowsTheSideTowardsItsViewerInTheSceneLight) {
  ImpostorAtlas atlas;
  ASSERT_EQ(atlas.Add(Cone()), 0);
  ASSERT_EQ(atlas.Add(ColouredCube()), 1);
  struct Case {
    float yaw;  // degrees the cube is turned (the pictures show the nearest quarter turn)
    bool sun;
  };
  for (const Case c : {Case{0, false}, Case{0, true}, Case{95, false}, Case{178, false}, Case{-88, false}}) {
    const Image pictures = atlas.Paint(Light(c.sun));
    ASSERT_EQ(pictures.width, atlas.Width());
    ASSERT_EQ(pictures.height, atlas.Height());
    const Quat turn = math::FromEuler({0, c.yaw, 0});
    MeshData cards;
    atlas.Append(cards, 1, glm::mat4_cast(turn));
    atlas.Append(cards, 0, glm::mat4_cast(turn));
    ASSERT_TRUE(cards.Valid());
    ASSERT_EQ(cards.VertexCount(), 2 * ImpostorAtlas::kVertices);
    for (int k = 0; k < ImpostorAtlas::kViews; ++k) {
      const Card cube = CardOf(cards, 0, k), cone = CardOf(cards, ImpostorAtlas::kVertices, k);
      const ViewCase* view = nullptr;
      for (const ViewCase& v : kViewCases)
        if (glm::dot(cube.Facing(), v.looking) < -0.99f) view = &v;
      ASSERT_NE(view, nullptr) << "card " << k << " faces none of the four viewers";
      const std::string what = "card " + std::to_string(k) + " turned " + std::to_string(c.yaw) +
                               (c.sun ? " in the sun" : " in ambient light");
      const Color expected = c.sun ? view->sunAlongX : CubeSide(glm::inverse(turn) * -view->looking);
      if (c.yaw == 0 && !c.sun) {
        EXPECT_TRUE(Near(expected, view->ambientOnly)) << what;
      }
      for (const Vec2 at : {Vec2(0.5f, 0.5f), Vec2(0.15f, 0.2f), Vec2(0.85f, 0.8f)}) {
        const Color seen = Texel(pictures, cube.Uv(at.x, at.y));
        EXPECT_TRUE(Near(seen, expected, 0.01f)) << what << " at " << at.x << ", " << at.y << ": " << Str(seen);
        EXPECT_EQ(seen.a, 1.0f) << what;
      }
      // The cone is narrow at the top of its picture, whole at the bottom.
      EXPECT_EQ(Texel(pictures, cone.Uv(0.1f, 0.9f)).a, 0.0f) << what << ": above the cone's flank";
      EXPECT_EQ(Texel(pictures, cone.Uv(0.5f, 0.1f)).a, 1.0f) << what << ": the cone's foot";
    }
  }
}

TEST(ImpostorAtlas, CardsStandOnTheAnchorScaledByThePoseAlongTheWorldsAxes) {
  ImpostorAtlas atlas;
  atlas.Add(ColouredCube());
  MeshData mesh = primitives::Box({1, 1, 1});  // without texture coordinates
  mesh.uvs.clear();
  const size_t before = mesh.VertexCount();
  const Mat4 pose = glm::translate(Mat4(1.0f), Vec3(10, 3, 5)) * glm::mat4_cast(math::FromEuler({0, 37, 0})) *
                    glm::scale(Mat4(1.0f), Vec3(2.0f));
  atlas.Append(mesh, 0, pose, Color{0.5f, 1.0f, 1.1f, 1});
  atlas.Append(mesh, 7, pose);  // no such model: nothing
  ASSERT_TRUE(mesh.Valid()) << "texture coordinates for the vertices that had none";
  ASSERT_EQ(mesh.VertexCount(), before + ImpostorAtlas::kVertices);
  for (int k = 0; k < ImpostorAtlas::kViews; ++k) {
    const Card c = CardOf(mesh, before, k);
    for (const Vec3& p : c.corner) {
      EXPECT_NEAR(p.y, p.y < 5 ? 3.0f : 7.0f, 1e-4f) << "card " << k << ": from the anchor up twice the cube's height";
      EXPECT_NEAR(glm::length(Vec2(p.x - 10, p.z - 5)), 2.0f, 1e-3f) << "card " << k << ": the cube's half width, twice";
    }
    EXPECT_NEAR(std::abs(glm::dot(c.Facing(), Vec3(1, 0, 0))) + std::abs(glm::dot(c.Facing(), Vec3(0, 0, 1))), 1.0f,
                1e-4f)
        << "card " << k << " keeps to the world's axes";
  }
  // The tint rides on the vertex colours, under the material's headroom.
  const Color& c = mesh.colors[before];
  EXPECT_NEAR(c.g * ImpostorAtlas::kTintHeadroom, 1.0f, 1e-5f);
  EXPECT_NEAR(c.b * ImpostorAtlas::kTintHeadroom, 1.1f, 1e-5f);
  EXPECT_NEAR(ImpostorMaterial(TextureId{}).baseColor.b, ImpostorAtlas::kTintHeadroom, 1e-6f);
}

class ImpostorCards : public testing::GlRenderTest {};

// Far away the cards take over from the model's faces: the same colours
// where the model is, fogged alike, the background where its picture is
// empty (cut out), and the cards' own material whatever the caller draws with.
TEST_F(ImpostorCards, TakeOverFarAwayLookingLikeTheModel) {
  Environment env = Light(true);
  env.fog.enabled = false;
  env.fog.color = Color{0.2f, 0.4f, 0.8f, 1};
  env.fog.start = 40;
  env.fog.end = 120;
  env.shadows.enabled = false;
  env.sky.sunGlow = 0;
  ImpostorAtlas atlas;
  const MeshData models[] = {ColouredCube(), Cone()};
  for (const MeshData& m : models) atlas.Add(m);
  const MaterialId picture =
      R().CreateMaterial(ImpostorMaterial(R().CreateTexture(atlas.Paint(env), ImpostorAtlas::kTexture)));
  Material lit;  // what the scenery draws its props with
  const MaterialId props = R().CreateMaterial(lit), red = R().CreateMaterial(testing::Unlit(kRed));
  const Size size{kWidth, kHeight};

  for (int pass = 0; pass < 4; ++pass) {
    const int model = pass % 2;
    env.fog.enabled = pass >= 2;
    R().SetEnvironment(env);
    MeshData cards;
    atlas.Append(cards, model, Mat4(1.0f));
    const MeshId near = R().CreateMesh(models[model]), far = R().CreateMesh(cards);
    ASSERT_TRUE(R().SetMeshMaterials(far, std::span<const MaterialId>(&picture, 1)));
    for (const ViewCase& view : kViewCases) {
      Camera cam;
      cam.clear = ClearMode::Color;
      cam.background = kBlack;
      cam.fieldOfView = 2.5f;
      cam.farClip = 1000;
      cam.position = Vec3(0, 1, 0) - view.looking * 60.0f;
      cam.rotation = math::LookRotation(view.looking);
      const Vec3 right = glm::cross(Vec3(0, 1, 0), view.looking);
      const std::string what = std::string(model ? "cone" : "cube") + (env.fog.enabled ? " in fog" : "") +
                               " looking " + std::to_string(view.looking.x) + ", " + std::to_string(view.looking.z);
      ASSERT_TRUE(R().SetMeshLod(near, MeshId{}, 0));
      const Image faces = Frame([&](Renderer& r) {
        r.AddCamera(cam);
        r.DrawMesh(near, Mat4(1.0f), props);
      });
      ASSERT_TRUE(R().SetMeshLod(near, far, 30.0f));
      for (const MaterialId caller : {props, red}) {
        const Image img = Frame([&](Renderer& r) {
          r.AddCamera(cam);
          r.DrawMesh(near, Mat4(1.0f), caller);
        });
        // Points on the model (its middle; the cone's foot) and beside it
        // within its card (the cube fills its card; the cone's top does not).
        const Vec3 on = model ? Vec3(0, 0.3f, 0) : Vec3(0, 1, 0);
        const glm::ivec2 p = testing::PixelOf(cam, size, on);
        const Color want = faces.At(p.x, p.y), seen = img.At(p.x, p.y);
        if (!model && !env.fog.enabled) {
          EXPECT_TRUE(Near(want, view.sunAlongX, 0.02f)) << what << ": " << Str(want);
        }
        EXPECT_TRUE(Near(seen, want, 0.02f)) << what << ": " << Str(seen) << " for the faces' " << Str(want);
        if (model) {
          const glm::ivec2 q = testing::PixelOf(cam, size, Vec3(0, 1.8f, 0) + right * 0.7f);
          EXPECT_TRUE(Near(faces.At(q.x, q.y), kBlack)) << what << ": beside the cone's top";
          EXPECT_TRUE(Near(img.At(q.x, q.y), kBlack)) << what << ": the card's empty texels are drawn";
        }
      }
    }
    R().SetMeshLod(near, MeshId{}, 0);
    R().DestroyMesh(near);
    R().DestroyMesh(far);
  }
}

}  // namespace
}  // namespace kv::render
