// Shader programs of the GL backend (private to this folder).
//
// Sources carry no #version line: ShaderHeader() prepends "#version 330
// core" on desktop or "#version 300 es" plus default precisions on phones,
// then the variant's #defines. They use only what both dialects share
// (layout locations on vertex inputs and fragment outputs, texture(),
// sampler2DShadow; sampler units are set from C++).
#pragma once

#include <string>

#include "platform/render/gl_common.h"
#include "platform/render/renderer.h"

namespace kv::render {

std::string ShaderHeader(ShaderDialect dialect);

// Builds a program from vertex and fragment sources; 0 (logged) on failure.
GLuint BuildProgram(const std::string& name, const std::string& prefix, const char* vertex, const char* fragment);

// Vertex attribute locations shared by the mesh and depth programs.
enum MeshAttrib : GLuint {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribUv = 2,
  kAttribColor = 3,
  kAttribModel0 = 4,  // per instance, four columns: 4..7
};

// Variant bits of the mesh program.
enum MeshVariant : unsigned {
  kVariantLit = 1,
  kVariantTextured = 2,
  kVariantShadows = 4,
  kVariantFlatFaces = 8,  // the mesh's faces are flat (GlMesh::flatFaces): colours as flat varyings
  kVariantCutout = 16,    // texels under half alpha are not drawn (kCutoutFragment; textured, no shadow map)
  kMeshVariantCount = 32,
};

struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, shadowViewProj = -1, shadowNormalOffset = -1, shadowMap = -1, shadowParams = -1;
  GLint baseColor = -1, vertexColorMix = -1, emissive = -1, texture = -1;
  GLint sunDir = -1, sunColor = -1, ambientSky = -1, ambientGround = -1;
  GLint fogColor = -1, fogRange = -1, twoSided = -1;
  unsigned passSerial = 0;  // last camera pass whose uniforms were set
  bool Build(const std::string& header, unsigned variant);
};

struct DepthProgram {
  GLuint id = 0;
  GLint viewProj = -1;
  bool Build(const std::string& header);
};

struct SkyProgram {
  GLuint id = 0;
  GLint viewProj = -1, horizon = -1, zenith = -1, sunDir = -1, sunColor = -1, params = -1;
  bool Build(const std::string& header);
};

struct ParticleProgram {
  GLuint id = 0;
  GLint viewProj = -1, camRight = -1, camUp = -1, cameraPos = -1, stretch = -1, texture = -1;
  GLint fogColor = -1, fogRange = -1, additive = -1;
  bool Build(const std::string& header);
};

struct UiProgram {
  GLuint id = 0;
  GLint screen = -1, texture = -1;
  // mode: 0 textured quads and text, 1 the rims of panels and their shadows, 2 flat fills;
  // flatVaryings: the per-quad values as flat varyings (else interpolated).
  bool Build(const std::string& header, int mode, bool flatVaryings);
};

void DeleteProgram(GLuint& id);

}  // namespace kv::render
