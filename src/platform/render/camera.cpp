/*
 * Turns camera settings into matrices, and those into visibility tests, viewport positions and the
 * sun's shadow box. Frustum reads its planes from the view-projection product; IsVisible rebuilds
 * them on each call, so keep one Frustum when testing many objects. Degenerate clip distances,
 * aspects and shadow sizes are clamped, not refused.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace kv::render {

Aabb Aabb::Transformed(const Mat4& m) const {
  // Centre moves with the matrix; extents grow by the absolute rotation-scale part.
  const Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
  const Vec3 e = Extents();
  Vec3 ext{0.0f};
  // A unit cube turned 45 degrees about y grows from extents 0.5 to about 0.71 in x and z, so
  // repeated transforms keep enlarging a box.
  for (int col = 0; col < 3; ++col) {
    ext += glm::abs(Vec3(m[col])) * e[col];
  }
  return Aabb{c - ext, c + ext};
}

float ViewportAspect(const Camera& camera, Size target) {
  const float w = camera.viewport.w * static_cast<float>(target.width);
  const float h = camera.viewport.h * static_cast<float>(target.height);
  if (w <= 0.0f || h <= 0.0f) return 1.0f;
  return w / h;
}

Mat4 ViewMatrix(const Vec3& position, const Quat& rotation) {
  // The conjugate is the inverse rotation only for a unit quaternion, hence the normalize.
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(Mat4(1.0f), -position);
}

Mat4 PerspectiveMatrix(float fovYDegrees, float aspect, float nearClip, float farClip) {
  const float fov = glm::radians(std::clamp(fovYDegrees, 1.0f, 179.0f));
  const float n = std::max(nearClip, 1e-4f);
  // Keeps far beyond near, since the projection divides by their difference: near and far both 0.3
  // give a far of 0.3003.
  const float f = std::max(farClip, n * 1.001f);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), n, f);
}

CameraMatrices ComputeMatrices(const Camera& camera, float aspect) {
  CameraMatrices m;
  m.view = ViewMatrix(camera.position, camera.rotation);
  m.projection = PerspectiveMatrix(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
  m.viewProjection = m.projection * m.view;
  return m;
}

Vec3 WorldToViewport(const CameraMatrices& m, const Vec3& world) {
  const Vec4 clip = m.viewProjection * Vec4(world, 1.0f);
  // A point in the camera's own plane cannot be divided by w, so it reports the centre at depth 0.
  // Behind the camera w is negative and x, y come out mirrored; check z before using them.
  if (std::abs(clip.w) < 1e-8f) return Vec3(0.5f, 0.5f, 0.0f);
  const Vec2 ndc = Vec2(clip) / clip.w;
  return Vec3(ndc * 0.5f + 0.5f, clip.w);
}

Frustum::Frustum(const Mat4& vp) {
  auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (Vec4& p : planes_) {
    const float len = glm::length(Vec3(p));
    // With unit normals the plane test yields a true distance, which the sphere test compares with
    // its radius.
    if (len > 0.0f) p /= len;
  }
}

Frustum Frustum::FromCamera(const Camera& camera, float aspect) {
  return Frustum(ComputeMatrices(camera, aspect).viewProjection);
}

bool Frustum::Contains(const Vec3& point) const {
  for (const Vec4& p : planes_) {
    if (glm::dot(Vec3(p), point) + p.w < 0.0f) return false;
  }
  return true;
}

bool Frustum::Intersects(const Aabb& box) const {
  if (!box.Valid()) return false;
  const Vec3 c = box.Center();
  const Vec3 e = box.Extents();
  for (const Vec4& p : planes_) {
    const Vec3 n(p);
    // The box's half-width along the normal: normal (0.6, 0.8, 0) and extents (1, 2, 5) give 2.2,
    // so the box is rejected once its centre lies more than 2.2 outside.
    const float reach = glm::dot(glm::abs(n), e);
    if (glm::dot(n, c) + p.w + reach < 0.0f) return false;
  }
  return true;
}

bool Frustum::Intersects(const Sphere& s) const {
  if (s.radius < 0.0f) return false;
  for (const Vec4& p : planes_) {
    if (glm::dot(Vec3(p), s.center) + p.w + s.radius < 0.0f) return false;
  }
  return true;
}

bool IsVisible(const Camera& camera, float aspect, const Aabb& worldBox) {
  return Frustum::FromCamera(camera, aspect).Intersects(worldBox);
}

bool IsVisible(const Camera& camera, float aspect, const Sphere& worldSphere) {
  return Frustum::FromCamera(camera, aspect).Intersects(worldSphere);
}

Mat4 ShadowViewProjection(const Vec3& sunDirection, const Vec3& focus, float halfExtent, float depthRange,
                          int mapSize) {
  Vec3 dir = sunDirection;
  if (glm::length(dir) < 1e-6f) dir = Vec3(0, -1, 0);
  dir = glm::normalize(dir);
  // Near vertical, the sun's direction is almost parallel to kUp, which would leave the roll
  // undefined.
  const Vec3 upHint = std::abs(dir.y) > 0.99f ? math::kForward : math::kUp;
  const Quat rot = math::LookRotation(dir, upHint);
  const float e = std::max(halfExtent, 0.01f);
  const float range = std::max(depthRange, 0.1f);

  // Snap the box centre to whole texels in the sun's frame.
  const float texel = 2.0f * e / static_cast<float>(std::max(mapSize, 1));
  // With e = 30 and mapSize 1024 a texel is about 0.0586 m, so a local x of 1.0 becomes 17 texels,
  // 0.996. Depth stays unsnapped, as it does not shift texels.
  Vec3 local = glm::conjugate(rot) * focus;
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  const Vec3 snapped = rot * local;

  // At a range of 160 the box reaches 112 m from the focus towards the sun and 48 m past it.
  const Vec3 eye = snapped - dir * (range * 0.7f);
  const Mat4 view = ViewMatrix(eye, rot);
  const Mat4 proj = glm::orthoLH_NO(-e, e, -e, e, 0.0f, range);
  return proj * view;
}

}  // namespace kv::render
