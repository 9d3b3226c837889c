// Cameras and the maths around them, usable with no GL at all.
//
// World frame: x right, y up, z forward -- a left-handed frame. A camera
// looks along its local +z. The view matrix takes world points into that
// same left-handed camera frame; the projection is a left-handed
// perspective (GL's right-handed perspective with z negated), so clip-space
// w = camera-space z and a point at camera-space +x lands on the right of
// the screen. Front faces wind clockwise when seen from the front, i.e. the
// outward normal of triangle (a, b, c) is cross(b - a, c - a).
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv::render {

enum class ClearMode {
  Sky,    // sky gradient behind everything
  Color,  // flat background colour
  Depth,  // keep what earlier cameras drew, clear depth only (overlays)
  None,   // keep colour and depth
};

struct Camera {
  Vec3 position{0.0f};        // metres, world space
  Quat rotation{1, 0, 0, 0};  // world orientation; forward = rotation * +z
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;      // metres
  float farClip = 1000.0f;    // metres
  Rect viewport{0, 0, 1, 1};  // normalized rectangle of the render target, origin bottom-left
  int depth = 0;              // draw order: lower first; later cameras draw on top
  ClearMode clear = ClearMode::Sky;
  Color background{0, 0, 0, 1};  // used by ClearMode::Color
  uint32_t cullingMask = ~0u;    // layers this camera draws (see DrawOptions::layer)
  bool shadowFocus = true;       // may steer the shadow box when it follows the camera
};

// View, projection and their product, in GL clip conventions (depth -1..1).
struct CameraMatrices {
  Mat4 view{1.0f};  // world -> camera (left-handed, +z forward)
  Mat4 projection{1.0f};
  Mat4 viewProjection{1.0f};
};

// Width / height of the camera's viewport on a render target of `target` pixels.
float ViewportAspect(const Camera& camera, Size target);

// view = inverse(translate(position) * mat4(rotation)).
Mat4 ViewMatrix(const Vec3& position, const Quat& rotation);
// Left-handed perspective: camera +z maps to depth, near -> -1, far -> +1.
Mat4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);
CameraMatrices ComputeMatrices(const Camera& camera, float aspect);

// World point to normalized viewport coordinates: x, y in [0, 1] from the
// bottom-left of the viewport, z = camera-space depth in metres (negative:
// behind the camera).
Vec3 WorldToViewport(const CameraMatrices& m, const Vec3& world);

// Six planes (a, b, c, d) with inward normals: a point p is inside when
// dot(n, p) + d >= 0 for all of them.
class Frustum {
 public:
  Frustum() = default;
  // From any view-projection matrix in GL clip conventions (also orthographic).
  explicit Frustum(const Mat4& viewProjection);
  static Frustum FromCamera(const Camera& camera, float aspect);

  bool Contains(const Vec3& point) const;
  // Conservative: true when the box may be at least partly inside.
  bool Intersects(const Aabb& box) const;
  bool Intersects(const Sphere& sphere) const;
  const std::array<Vec4, 6>& Planes() const { return planes_; }

 private:
  std::array<Vec4, 6> planes_{};  // left, right, bottom, top, near, far
};

// Whether a world-space box is (at least partly) inside the camera's view.
bool IsVisible(const Camera& camera, float aspect, const Aabb& worldBox);
bool IsVisible(const Camera& camera, float aspect, const Sphere& worldSphere);

// The sun's orthographic view over a square box centred on `focus`:
// `halfExtent` metres each side, `depthRange` metres along the sun's rays.
// The centre is snapped to whole shadow-map texels so the shadows do not
// shimmer as the focus moves.
Mat4 ShadowViewProjection(const Vec3& sunDirection, const Vec3& focus, float halfExtent, float depthRange, int mapSize);

}  // namespace kv::render
