// GLSL sources of the GL backend, shared by desktop and phone builds (see
// gl_shaders.h for the dialect rules they follow).
#include "platform/render/gl_shader_sources.h"

namespace kv::render::shaders {

// --- Meshes: hemisphere ambient + sun + shadow map + linear fog -------------
//
// FACE is "flat" for meshes whose triangles have one normal and one colour
// at all three corners (FLAT_FACES): the lit colour is then the same at
// each corner, and a flat varying gives the same pixels with no
// interpolation (a software rasterizer pays for every interpolated
// component, in triangle set-up and per pixel). Such a mesh's vertices
// are shared between faces (GlResources): only a face's last corner, the
// provoking vertex, carries its normal and colour, so everything derived
// from them goes as a flat varying.

const char* const kMeshVertex = R"(
#ifdef FLAT_FACES
#define FACE flat
#else
#define FACE
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;

uniform mat4 uViewProj;
uniform vec4 uBaseColor;
uniform float uVertexColorMix;
uniform vec3 uEmissive;
#ifdef LIT
uniform vec3 uSunDir;    // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uTwoSided;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWS
uniform mat4 uShadowViewProj;
uniform float uShadowNormalOffset;
out vec3 vShadowPos;
FACE out vec3 vSunLit;  // albedo * sunlight, before the shadow test
#ifdef FLAT_FACES
flat out vec3 vShadowOffset;  // the map position's offset along the face's normal
#endif
#endif
FACE out vec4 vBase;    // albedo * light that needs no shadow test (+ emissive)

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Cofactor of the model's 3x3: the normal matrix up to scale, without an
  // inverse. Mirrored models flip it back with the determinant's sign.
  vec3 c0 = model[0].xyz;
  vec3 c1 = model[1].xyz;
  vec3 c2 = model[2].xyz;
  vec3 n = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal;
  n = normalize(n * (dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0));

  // Lighting per vertex: exact for flat-shaded faces, Gouraud otherwise;
  // the fragment shader is left with a multiply-add and the fog.
  vec4 albedo = uBaseColor * mix(vec4(1.0), aColor, uVertexColorMix);
  vBase = albedo;
#ifdef LIT
  float ndl = dot(n, uSunDir);
  ndl = uTwoSided > 0.5 ? abs(ndl) : max(ndl, 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 sun = uSunColor * ndl;
#ifdef SHADOWS
  vBase.rgb = albedo.rgb * ambient;
  vSunLit = albedo.rgb * sun;
#else
  vBase.rgb = albedo.rgb * (ambient + sun);
#endif
#endif
#ifdef TEXTURED
  vUv = aUv;
#else
  vBase.rgb += uEmissive;
#endif
#ifdef SHADOWS
#ifdef FLAT_FACES
  // A flat face's first two corners may be shared with faces of other
  // normals: the offset along its own normal comes from its last corner.
  vShadowPos = (uShadowViewProj * world).xyz * 0.5 + 0.5;
  vShadowOffset = mat3(uShadowViewProj) * n * (uShadowNormalOffset * 0.5);
#else
  vec4 s = uShadowViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  vShadowPos = s.xyz * 0.5 + 0.5;
#endif
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
#ifdef FLAT_FACES
#define FACE flat
#else
#define FACE
#endif
FACE in vec4 vBase;
uniform vec4 uFogColor;  // rgb, strength
uniform vec2 uFogRange;  // start, 1 / (end - start)
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 uEmissive;
#endif
#ifdef SHADOWS
in vec3 vShadowPos;
FACE in vec3 vSunLit;
#ifdef FLAT_FACES
flat in vec3 vShadowOffset;
#endif
uniform sampler2DShadow uShadowMap;
uniform vec3 uShadowParams;  // strength, bias, 1 / fade width (uv)
#endif

layout(location = 0) out vec4 oColor;

void main() {
  vec4 c = vBase;
#ifdef SHADOWS
  // Hardware 2x2 comparison filter; fades out towards the box edges.
#ifdef FLAT_FACES
  vec3 p = vShadowPos + vShadowOffset;
#else
  vec3 p = vShadowPos;
#endif
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * uShadowParams.z, 0.0, 1.0) * step(p.z, 1.0);
  float lit = texture(uShadowMap, vec3(p.xy, p.z - uShadowParams.y));
  c.rgb += vSunLit * (1.0 - (1.0 - lit) * uShadowParams.x * fade);
#endif
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
  c.rgb += uEmissive;
#endif
  // Fog by depth along the view axis, which is the clip w of a perspective
  // camera: 1 / gl_FragCoord.w. The rasterizer interpolates 1 / w for every
  // triangle anyway, so the fog costs no varying of its own.
  float fog = clamp((1.0 / gl_FragCoord.w - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  oColor = vec4(mix(c.rgb, uFogColor.rgb, fog * uFogColor.a), c.a);
}
)";

// --- Shadow map depth ----------------------------------------------------

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// --- Sky gradient: a dome around the camera, coloured per vertex ----------

const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;  // projection * rotation-only view
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;    // towards the sun
uniform vec3 uSunColor;
uniform vec2 uParams;    // curve exponent, sun glow
out vec3 vColor;
void main() {
  vec3 d = normalize(aDir);
  vec3 c = mix(uHorizon, uZenith, pow(max(d.y, 0.0), uParams.x));
  // Halo around the sun: s^16 by squaring.
  float s = max(dot(d, uSunDir), 0.0);
  s *= s;
  s *= s;
  s *= s;
  vColor = c + uSunColor * (uParams.y * (s * s * 0.5 + s * 0.15));
  // z = w: on the far plane whatever the clip distances.
  gl_Position = (uViewProj * vec4(d, 1.0)).xyww;
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  oColor = vec4(vColor, 1.0);
}
)";

// --- Particles: camera-facing or velocity-stretched billboards -------------

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;  // world position, size
layout(location = 2) in vec4 aVelRot;   // velocity, rotation (radians)
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCameraPos;
uniform float uStretch;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
  float halfSize = aPosSize.w * 0.5;
  vec3 right;
  vec3 up;
  if (uStretch > 0.0) {
    vec3 toCam = normalize(uCameraPos - aPosSize.xyz);
    vec3 v = aVelRot.xyz - toCam * dot(aVelRot.xyz, toCam);
    float speed = length(v);
    vec3 axis = speed > 1e-4 ? v / speed : uCamUp;
    right = normalize(cross(axis, toCam)) * halfSize;
    up = axis * (halfSize + 0.5 * speed * uStretch);
  } else {
    float c = cos(aVelRot.w);
    float s = sin(aVelRot.w);
    right = (uCamRight * c + uCamUp * s) * halfSize;
    up = (uCamUp * c - uCamRight * s) * halfSize;
  }
  vec3 world = aPosSize.xyz + right * aCorner.x + up * aCorner.y;
  vUv = aCorner * 0.5 + 0.5;
  vColor = aColor;
  vWorldPos = world;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform float uAdditive;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  float fog = clamp((length(vWorldPos - uCameraPos) - uFogRange.x) * uFogRange.y, 0.0, 1.0) * uFogColor.a;
  if (uAdditive > 0.5) {
    // Added light fades out in fog; blended as (ONE, ONE).
    oColor = vec4(c.rgb * c.a * (1.0 - fog), c.a);
  } else {
    oColor = vec4(mix(c.rgb, uFogColor.rgb, fog), c.a);
  }
}
)";

// --- UI: textured quads, procedural rounded panels, flat fills ------------

// Four programs from one source (UI_MODE 0: textured quads and text, 1:
// the rims of rounded panels with a border and of their soft shadows, 2:
// flat fills such as the middles of panels, 3: pre-shaded pictures drawn as
// they stand), each passing on only the varyings it reads: a software
// rasterizer pays for every one.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;     // pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;   // half size, corner radius, border width
layout(location = 4) in vec4 aShape2;  // softness, mode, local position from the centre
layout(location = 5) in vec4 aBorder;
uniform vec2 uScreen;
// Everything but positions is the same at a quad's four corners. UI_FLAT is
// "flat" where flat varyings are cheaper (no interpolation) and empty where
// the rasterizer takes whole rectangles only without them.
#if UI_MODE != 3
UI_FLAT out vec4 vColor;
#endif
#if UI_MODE == 0 || UI_MODE == 3
out vec2 vUv;
#elif UI_MODE == 1
UI_FLAT out vec4 vShape;
UI_FLAT out vec2 vShape2;  // softness, mode
UI_FLAT out vec4 vBorder;
out vec2 vLocal;        // position from the centre
#endif
void main() {
#if UI_MODE != 3
  vColor = aColor;
#endif
#if UI_MODE == 0 || UI_MODE == 3
  vUv = aUv;
#elif UI_MODE == 1
  vShape = aShape;
  vShape2 = aShape2.xy;
  vBorder = aBorder;
  vLocal = aShape2.zw;
#endif
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
#if UI_MODE != 3
UI_FLAT in vec4 vColor;
#endif
#if UI_MODE == 0 || UI_MODE == 3
in vec2 vUv;
uniform sampler2D uTexture;
#elif UI_MODE == 1
UI_FLAT in vec4 vShape;
UI_FLAT in vec2 vShape2;
UI_FLAT in vec4 vBorder;
in vec2 vLocal;
#endif
layout(location = 0) out vec4 oColor;

#if UI_MODE == 1
float RoundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif

void main() {
#if UI_MODE == 0
  oColor = texture(uTexture, vUv) * vColor;
#elif UI_MODE == 1
  float r = min(vShape.z, min(vShape.x, vShape.y));
  float d = RoundBox(vLocal, vShape.xy, r);
  float soft = max(vShape2.x, 0.5);
  float inside = 1.0 - smoothstep(-soft, soft, d);
  if (vShape2.y < 1.5) {
    float border = vShape.w;
    float towardsBorder = border > 0.0 ? smoothstep(-border - soft, -border + soft, d) : 0.0;
    vec4 c = mix(vColor, vBorder, towardsBorder);
    oColor = vec4(c.rgb, c.a * inside);
  } else {
    oColor = vec4(vColor.rgb, vColor.a * inside);
  }
#elif UI_MODE == 3
  oColor = texture(uTexture, vUv);
#else
  oColor = vColor;
#endif
}
)";

}  // namespace kv::render::shaders

namespace kv::render::shaders {

// --- Cut-out surfaces: pictures whose alpha says where the surface is -------
//
// Paired with kMeshVertex built TEXTURED (and without SHADOWS): the
// picture's texels under half alpha are not drawn, the rest are the
// picture times the vertex's colour, fogged.

const char* const kCutoutFragment = R"(
#ifdef FLAT_FACES
#define FACE flat
#else
#define FACE
#endif
FACE in vec4 vBase;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 uEmissive;
uniform vec4 uFogColor;  // rgb, strength
uniform vec2 uFogRange;  // start, 1 / (end - start)

layout(location = 0) out vec4 oColor;

void main() {
  vec4 t = texture(uTexture, vUv);
  if (t.a < 0.5) discard;
  vec3 c = vBase.rgb * t.rgb + uEmissive;
  // Fogged as kMeshFragment fogs: by the view depth, 1 / gl_FragCoord.w.
  float fog = clamp((1.0 / gl_FragCoord.w - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  oColor = vec4(mix(c, uFogColor.rgb, fog * uFogColor.a), 1.0);
}
)";

}  // namespace kv::render::shaders
