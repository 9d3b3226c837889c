// GLSL sources of the GL backend (private to this folder), without a
// #version line: ShaderHeader() supplies it.
#pragma once

namespace kv::render::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kCutoutFragment;  // with kMeshVertex: texels under half alpha not drawn

}  // namespace kv::render::shaders
