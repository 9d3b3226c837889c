// The backend-neutral half of the renderer: handles, materials, frame
// submission, culling and the shadow box. Both backends see the same
// prepared frame, so stats and visibility agree with and without GL.
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/font_library.h"
#include "platform/render/image_io.h"
#include "platform/render/render_backend.h"
#include "platform/render/renderer_state.h"

namespace kv::render {

std::unique_ptr<Renderer> Renderer::Create(const DeviceSettings& settings) {
  auto state = std::make_unique<State>();
  state->settings = settings;
  state->fonts = std::make_unique<FontLibrary>(settings.fontFamily);
  state->backend = settings.backend == Backend::Gl ? CreateGlBackend(settings) : CreateNullBackend(settings);
  if (!state->backend) return nullptr;
  // The frame borrows the material table by pointer. The table lives inside the heap-allocated
  // State, so handing the State over to the Renderer leaves its address valid.
  state->frame.materials = &state->materials;
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

Renderer::Renderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

Renderer::~Renderer() {
  // GL objects go before the context, fonts after SDL_ttf users.
  if (state_) {
    state_->backend.reset();
    state_->fonts.reset();
  }
}

Backend Renderer::GetBackend() const { return state_->settings.backend; }
bool Renderer::IsOffscreen() const { return state_->backend->IsOffscreen(); }

Size Renderer::RenderSize() const { return state_->backend->RenderSize(); }
Size Renderer::WindowSize() const { return state_->backend->WindowSize(); }
Size Renderer::DrawableSize() const { return state_->backend->DrawableSize(); }
bool Renderer::SetRenderSize(Size size) {
  // Each side must be 1 to 8192 pixels. A size such as 0x720 or 8193x720 is refused before the
  // backend hears of it.
  if (size.width <= 0 || size.height <= 0 || size.width > 8192 || size.height > 8192) return false;
  return state_->backend->SetRenderSize(size);
}
bool Renderer::SetFullscreen(bool on) { return state_->backend->SetFullscreen(on); }
bool Renderer::IsFullscreen() const { return state_->backend->IsFullscreen(); }
bool Renderer::SetVsync(bool on) { return state_->backend->SetVsync(on); }
void Renderer::SetTitle(const std::string& title) { state_->backend->SetTitle(title); }
void* Renderer::NativeWindow() const { return state_->backend->NativeWindow(); }

// A 1280x720 target in a 1600x1000 window gets scale min(1.25, 1.39) = 1.25, hence bars of 0 at
// the sides and 50 above and below. Window point (800, 50) maps to (640, 720), the middle of the
// top edge; (0, 0) lies in the bar and gives y = 760, beyond the target.
Vec2 Renderer::WindowToRender(const Vec2& p) const {
  // The render target is letterboxed into the window, keeping its aspect.
  const Size win = WindowSize();
  const Size rt = RenderSize();
  // A zero size would leave no usable scale to divide by, so the point comes back unchanged, still
  // counted from the window's top.
  if (win.width <= 0 || win.height <= 0 || rt.width <= 0 || rt.height <= 0) return p;
  const float scale = std::min(static_cast<float>(win.width) / rt.width, static_cast<float>(win.height) / rt.height);
  const float offX = (win.width - rt.width * scale) * 0.5f;
  const float offY = (win.height - rt.height * scale) * 0.5f;
  const float x = (p.x - offX) / scale;
  const float yFromTop = (p.y - offY) / scale;
  return Vec2(x, static_cast<float>(rt.height) - yFromTop);
}

// --- Resources ---------------------------------------------------------------

MeshId Renderer::CreateMesh(const MeshData& data) {
  // Meshes, textures and materials draw their numbers from this one counter. A failed upload still
  // uses up its number, so no later resource is given it.
  const MeshId id{state_->nextId++};
  if (!state_->UploadMesh(id, data, true)) return MeshId{};
  return id;
}

bool Renderer::UpdateMesh(MeshId mesh, const MeshData& data) {
  // An unknown handle must stop here, because State::UploadMesh would otherwise add a new record
  // for it.
  if (!state_->meshes.contains(mesh.value)) return false;
  return state_->UploadMesh(mesh, data, false);
}

// Serves both creation and update. The record in `meshes` is written only after the backend
// accepts the geometry, so a failed update keeps the old bounds, slots and sections.
bool Renderer::State::UploadMesh(MeshId id, const MeshData& data, bool creating) {
  if (!data.Valid()) {
    Log("render: mesh data is invalid (empty, mismatched arrays or indices out of range)");
    return false;
  }
  const MeshData* upload = &data;
  MeshData copy;
  // Large meshes (a road, a terrain, a wood) are split into sections the
  // cameras cull and order one by one (not worth it where nothing is drawn).
  const Aabb bounds = data.Bounds();
  // Only the x and z extents count, so a tall, narrow mesh stays whole. Having pieces waives the
  // triangle minimum but not the width of two sections.
  const bool large = settings.backend == Backend::Gl &&
                     (data.TriangleCount() >= kSectionMinTriangles || !data.pieces.empty()) &&
                     std::max(bounds.max.x - bounds.min.x, bounds.max.z - bounds.min.z) >= 2 * kSectionSize;
  // Normals are filled in before the split, since the split reads from `*upload`. Data that brings
  // its own normals is not copied here.
  if (data.normals.empty()) {
    copy = data;
    copy.ComputeNormals();
    upload = &copy;
  }
  std::shared_ptr<const std::vector<MeshSection>> sections;
  if (large) {
    // A mesh of pieces is sectioned whatever its size, so that its levels
    // of detail are cut the same way. Split from the data into a mesh of
    // its own: a large mesh is copied once, not twice.
    MeshData reordered;
    std::vector<MeshSection> split =
        SplitIntoSections(*upload, reordered, kSectionSize, data.pieces.empty() ? kSectionMinTriangles : 0);
    // `reordered` ends with this block, so its contents move to `copy`, which lasts until the
    // backend call. An empty split leaves `upload` on the unsplit data.
    if (!split.empty()) {
      copy = std::move(reordered);
      upload = &copy;
    }
    // A single section gives the cameras nothing to choose between, so the mesh is then treated as
    // a whole. The list is shared with the draws queued from it, so updating or destroying the
    // mesh in mid-frame does not free it under them.
    if (split.size() > 1) sections = std::make_shared<const std::vector<MeshSection>>(std::move(split));
  }
  if (!backend->UploadMesh(id.value, *upload)) {
    // After a failed creation the caller gets no handle, so nobody could release the id later.
    // After a failed update the handle is still in use and must not be destroyed.
    if (creating) backend->DestroyMesh(id.value);
    return false;
  }
  // An update finds the existing record here and leaves its level of detail and its own materials
  // as they were.
  MeshInfo& info = meshes[id.value];
  info.bounds = bounds;
  info.slots = static_cast<int>(data.SlotCount());
  info.sections = std::move(sections);
  return true;
}

bool Renderer::SetMeshLod(MeshId mesh, MeshId far, float distance) {
  auto it = state_->meshes.find(mesh.value);
  if (it == state_->meshes.end()) return false;
  if (!far || distance <= 0.0f) {
    it->second.lod = MeshId{};
    it->second.lodDistance = 0;
    return true;
  }
  // Walks the levels already hanging from `far`. With A -> B set, asking for B -> A visits A, then
  // B, which is `mesh`, and is refused. As each link passes this test when it is made, the walk
  // always ends. A destroyed mesh along the chain also refuses the request.
  for (MeshId m = far; m;) {
    if (m == mesh) return false;  // a loop
    auto next = state_->meshes.find(m.value);
    if (next == state_->meshes.end()) return false;
    m = next->second.lod;
  }
  it->second.lod = far;
  it->second.lodDistance = distance;
  return true;
}

bool Renderer::SetMeshMaterials(MeshId mesh, std::span<const MaterialId> materials) {
  auto it = state_->meshes.find(mesh.value);
  if (it == state_->meshes.end()) return false;
  it->second.materials.assign(materials.begin(), materials.end());
  return true;
}

void Renderer::DestroyMesh(MeshId mesh) {
  // The erase result guards the backend, so an unknown or already destroyed handle does nothing.
  // Meshes that name this one as their level of detail keep the link, and AddMeshDraws ends the
  // chain there.
  if (state_->meshes.erase(mesh.value)) state_->backend->DestroyMesh(mesh.value);
}

Aabb Renderer::MeshBounds(MeshId mesh) const {
  auto it = state_->meshes.find(mesh.value);
  return it == state_->meshes.end() ? Aabb{Vec3(1.0f), Vec3(-1.0f)} : it->second.bounds;
}

int Renderer::MeshSlotCount(MeshId mesh) const {
  auto it = state_->meshes.find(mesh.value);
  return it == state_->meshes.end() ? 0 : it->second.slots;
}

TextureId Renderer::CreateTexture(const Image& image, const TextureSettings& settings) {
  if (image.Empty()) {
    Log("render: cannot create a texture from an empty image");
    return TextureId{};
  }
  const TextureId id{state_->nextId++};
  if (!state_->backend->UploadTexture(id.value, image, settings)) return TextureId{};
  state_->textures[id.value] = Size{image.width, image.height};
  return id;
}

TextureId Renderer::LoadTexture(const std::string& path, const TextureSettings& settings) {
  if (GetBackend() == Backend::Null) {
    // No pixels needed: check the file is a readable image and keep its size.
    Size size;
    if (!ImageFileSize(path, size)) {
      Log("render: cannot load image " + path);
      return TextureId{};
    }
    // The handle has only a recorded size behind it; nothing is uploaded, yet TextureSize answers
    // as it would with GL.
    const TextureId id{state_->nextId++};
    state_->textures[id.value] = size;
    return id;
  }
  Image image;
  if (!LoadImage(path, image)) return TextureId{};
  return CreateTexture(image, settings);
}

void Renderer::DestroyTexture(TextureId texture) {
  if (state_->textures.erase(texture.value)) state_->backend->DestroyTexture(texture.value);
}

Size Renderer::TextureSize(TextureId texture) const {
  auto it = state_->textures.find(texture.value);
  return it == state_->textures.end() ? Size{} : it->second;
}

MaterialId Renderer::CreateMaterial(const Material& material) {
  const MaterialId id{state_->nextId++};
  state_->materials[id.value] = material;
  return id;
}

bool Renderer::SetMaterial(MaterialId id, const Material& material) {
  auto it = state_->materials.find(id.value);
  if (it == state_->materials.end()) return false;
  // Queued draws hold material handles and not copies, so a change made before EndFrame also
  // reaches draws submitted earlier in the same frame.
  it->second = material;
  return true;
}

// The pointer refers to the stored entry: a later SetMaterial shows through it, and
// DestroyMaterial ends its life.
const Material* Renderer::GetMaterial(MaterialId id) const {
  auto it = state_->materials.find(id.value);
  return it == state_->materials.end() ? nullptr : &it->second;
}

void Renderer::DestroyMaterial(MaterialId id) { state_->materials.erase(id.value); }

// EndFrame copies this into the frame, so the last environment set before EndFrame applies to the
// whole frame, whatever was submitted earlier.
void Renderer::SetEnvironment(const Environment& environment) { state_->environment = environment; }
const Environment& Renderer::GetEnvironment() const { return state_->environment; }

}  // namespace kv::render
