/*
 * Turns GLSL text into linked GL programs and looks up the uniform locations the renderer sets.
 * The text from ShaderHeader goes into each Build, which may append #defines before handing it as
 * the prefix to BuildProgram; that compiles both stages through Compile and links them. A failed
 * compile or link is logged and comes back as id 0 and a false Build, with no shader or program
 * object left behind. Locations are read only after a successful link.
 */
#include "platform/render/gl_shaders.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_shader_sources.h"

namespace kv::render {
namespace {

using namespace shaders;

GLuint Compile(GLenum type, const std::string& name, const std::string& source) {
  const GLuint shader = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the ending zero and is 0 when there is no log; at least one
    // zeroed char keeps log.data() a valid empty string then.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    std::string text(log.data());
    for (char& c : text) c = c == '\n' ? ' ' : c;
    Log("render: " + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// The result has to stay the first text of a source, as GLSL allows only comments and white space
// before #version; defines are therefore appended after it.
std::string ShaderHeader(ShaderDialect dialect) {
  if (dialect == ShaderDialect::Essl300) {
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision mediump sampler2D;\n"
           "precision highp sampler2DShadow;\n";
  }
  return "#version 330 core\n";
}

GLuint BuildProgram(const std::string& name, const std::string& prefix, const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, name, prefix + vertex);
  // A failed vertex stage skips this compile, so the check below has at most vs to free.
  const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, name, prefix + fragment) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Shaders still attached are only marked for deletion; GL frees them together with the program,
  // on either path below.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    Log("render: " + name + " program link: " + log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Zeroes the caller's id, so a second call does nothing.
void DeleteProgram(GLuint& id) {
  if (id) glDeleteProgram(id);
  id = 0;
}

// Variant bits combine: 19 is 16 + 2 + 1, so LIT and TEXTURED are defined and the cutout fragment
// source replaces the mesh one. The cutout bit adds no define of its own.
bool MeshProgram::Build(const std::string& header, unsigned variant) {
  std::string defines = header;
  if (variant & kVariantLit) defines += "#define LIT 1\n";
  if (variant & kVariantTextured) defines += "#define TEXTURED 1\n";
  if (variant & kVariantShadows) defines += "#define SHADOWS 1\n";
  if (variant & kVariantFlatFaces) defines += "#define FLAT_FACES 1\n";

  id = BuildProgram("mesh", defines, kMeshVertex, variant & kVariantCutout ? kCutoutFragment : kMeshFragment);
  if (!id) return false;
  auto loc = [this](const char* n) { return glGetUniformLocation(id, n); };
  // A uniform the compiled variant does not use gets location -1.
  viewProj = loc("uViewProj");
  shadowViewProj = loc("uShadowViewProj");
  shadowNormalOffset = loc("uShadowNormalOffset");
  shadowMap = loc("uShadowMap");
  shadowParams = loc("uShadowParams");
  baseColor = loc("uBaseColor");
  vertexColorMix = loc("uVertexColorMix");
  emissive = loc("uEmissive");
  texture = loc("uTexture");
  twoSided = loc("uTwoSided");
  sunDir = loc("uSunDir");
  sunColor = loc("uSunColor");
  ambientSky = loc("uAmbientSky");
  ambientGround = loc("uAmbientGround");
  fogColor = loc("uFogColor");
  fogRange = loc("uFogRange");
  // glUniform1i writes to the program in use, so this comes first. The program keeps the units:
  // the texture on 0, the shadow map on 1.
  glUseProgram(id);
  if (texture >= 0) glUniform1i(texture, 0);
  if (shadowMap >= 0) glUniform1i(shadowMap, 1);
  return true;
}

bool DepthProgram::Build(const std::string& header) {
  id = BuildProgram("depth", header, kDepthVertex, kDepthFragment);
  if (!id) return false;
  viewProj = glGetUniformLocation(id, "uViewProj");
  return true;
}

bool SkyProgram::Build(const std::string& header) {
  id = BuildProgram("sky", header, kSkyVertex, kSkyFragment);
  if (!id) return false;
  auto loc = [this](const char* n) { return glGetUniformLocation(id, n); };
  viewProj = loc("uViewProj");
  horizon = loc("uHorizon");
  zenith = loc("uZenith");
  sunDir = loc("uSunDir");
  sunColor = loc("uSunColor");
  params = loc("uParams");
  return true;
}

bool ParticleProgram::Build(const std::string& header) {
  id = BuildProgram("particle", header, kParticleVertex, kParticleFragment);
  if (!id) return false;
  auto loc = [this](const char* n) { return glGetUniformLocation(id, n); };
  viewProj = loc("uViewProj");
  camRight = loc("uCamRight");
  camUp = loc("uCamUp");
  cameraPos = loc("uCameraPos");
  stretch = loc("uStretch");
  texture = loc("uTexture");
  fogColor = loc("uFogColor");
  fogRange = loc("uFogRange");
  additive = loc("uAdditive");
  glUseProgram(id);
  if (texture >= 0) glUniform1i(texture, 0);
  return true;
}

// Mode 1 with flat varyings adds "#define UI_MODE 1" and "#define UI_FLAT flat"; without them
// UI_FLAT expands to nothing.
bool UiProgram::Build(const std::string& header, int mode, bool flatVaryings) {
  id = BuildProgram("ui",
                    header + "#define UI_MODE " + std::to_string(mode) + "\n#define UI_FLAT" +
                        (flatVaryings ? " flat\n" : "\n"),
                    kUiVertex, kUiFragment);
  if (!id) return false;
  screen = glGetUniformLocation(id, "uScreen");
  texture = glGetUniformLocation(id, "uTexture");
  glUseProgram(id);
  if (texture >= 0) glUniform1i(texture, 0);
  return true;
}

}  // namespace kv::render
