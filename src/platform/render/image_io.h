// Reading and writing images (stb_image / stb_image_write). No GL needed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/render/render_types.h"

namespace kv::render {

// Decodes a PNG/JPEG/TGA/BMP file into RGBA8, top row first.
bool LoadImage(const std::string& path, Image& out);
bool DecodeImage(std::span<const uint8_t> bytes, Image& out);
// Reads only the header: width and height of an image file.
bool ImageFileSize(const std::string& path, Size& out);

// PNG encoding of an RGBA8 image.
std::vector<uint8_t> EncodePng(const Image& image);
bool WritePng(const std::string& path, const Image& image);

// A width x height image filled with one colour.
Image SolidImage(int width, int height, const Color& color);

}  // namespace kv::render
