/*
 * Moves RGBA8 pixels between files, memory buffers and Image through the stb libraries, and makes
 * plain-colour images. Both decoding routes ask stb for four channels whatever the source holds,
 * then meet in FromStb, which copies the pixels and releases stb's buffer. Writing runs the other
 * way: WritePng gets the whole PNG in memory from EncodePng before it touches the disk. Failures
 * come back as false or an empty vector.
 */
#include "platform/render/image_io.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"

namespace kv::render {

// Coordinates outside the image read as transparent black, so callers may sample past an edge.
Color Image::At(int x, int y) const {
  if (Empty() || x < 0 || y < 0 || x >= width || y >= height) return Color{0, 0, 0, 0};
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {

// Takes ownership of `pixels` and frees it after the copy. On null it returns before touching
// `out`, so a failed decode leaves the caller's image as it was.
bool FromStb(stbi_uc* pixels, int w, int h, Image& out) {
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

// stb may deliver the PNG in several chunks, so each call appends to the vector passed as
// `context`.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool LoadImage(const std::string& path, Image& out) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!FromStb(pixels, w, h, out)) {
    Log("render: cannot load image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    return false;
  }
  return true;
}

bool DecodeImage(std::span<const uint8_t> bytes, Image& out) {
  if (bytes.empty()) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  return FromStb(pixels, w, h, out);
}

bool ImageFileSize(const std::string& path, Size& out) {
  int w = 0, h = 0, channels = 0;
  if (!stbi_info(path.c_str(), &w, &h, &channels)) return false;
  out = Size{w, h};
  return true;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> png;
  if (image.Empty()) return png;
  if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    // Drops partial output, because WritePng takes an empty vector as the sign of failure.
    png.clear();
  }
  return png;
}

bool WritePng(const std::string& path, const Image& image) {
  const std::vector<uint8_t> png = EncodePng(image);
  if (png.empty()) {
    Log("render: cannot encode PNG for " + path);
    return false;
  }
  // Opening truncates an existing file, so this comes after encoding: an image that cannot be
  // encoded leaves the old file intact.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    Log("render: cannot open " + path + " for writing");
    return false;
  }
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) {
    Log("render: short write to " + path);
    return false;
  }
  return true;
}

Image SolidImage(int width, int height, const Color& c) {
  Image img;
  img.width = std::max(width, 0);
  img.height = std::max(height, 0);
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  // Adding 0.5 rounds to nearest instead of down: 0.5 gives 127.5 + 0.5 = 128.
  auto to8 = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const uint8_t px[4] = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
  for (size_t i = 0; i < img.rgba.size(); i += 4) std::memcpy(&img.rgba[i], px, 4);
  return img;
}

}  // namespace kv::render
