// Reading the frame back and writing it as a PNG.
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/render/renderer_impl.h"

namespace platform {

// Reads the whole frame at the frame's size and returns it as tightly packed RGBA bytes, top row
// first, though GL hands them over bottom row first.
std::vector<std::uint8_t> Renderer::ReadPixels() const {
  int w = impl_->width, h = impl_->height;
  std::vector<std::uint8_t> flipped(static_cast<size_t>(w) * h * 4), rows(flipped.size());
  // Alignment 1 leaves no padding between rows, so each row is exactly w * 4 bytes (12 for w = 3),
  // as the copy's offsets assume.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // GL's rows start at the bottom.
  for (int y = 0; y < h; ++y)
    std::copy_n(flipped.begin() + static_cast<long>(h - 1 - y) * w * 4, w * 4, rows.begin() + static_cast<long>(y) * w * 4);
  // Every fourth byte is alpha; each is set to 255 so the image is opaque whatever alpha the frame
  // buffer held.
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

void Renderer::SaveScreenshot(std::string_view path) const {
  std::vector<std::uint8_t> rows = ReadPixels();
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // stb hands the encoded PNG to the callback piece by piece, which appends each to the string;
  // rows are w * 4 bytes apart.
  if (!stbi_write_png_to_func(append, &png, impl_->width, impl_->height, 4, rows.data(), impl_->width * 4))
    throw LoadError(std::string(path), "PNG encoding failed");
  try {
    WriteFileAtomic(path, png);
  } catch (const LoadError&) {
    throw;
  } catch (const std::exception& e) {
    throw LoadError(std::string(path), e.what());
  }
}

}  // namespace platform
