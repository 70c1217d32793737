// Picture decoding through stb_image and the image alpha rules.
#include "platform/scene/image.h"

#include <string>

#include <stb_image.h>

#include "platform/core/error.h"
#include "platform/core/files.h"

namespace platform {

Image LoadImage(std::string_view path, ImageAlpha alpha) {
  const std::string file(path);
  std::string bytes;
  try {
    bytes = ReadFileBytes(path, FileKind::Picture);
  } catch (const LoadError& e) {
    // Rethrown with the path as given, keeping the reader's reason.
    throw LoadError(file, e.reason());
  }
  if (bytes.empty()) throw LoadError(file, "empty picture file");
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw LoadError(file, std::string("not a readable picture (") + (why ? why : "unknown") + ")");
  }
  Image image;
  image.width = w;
  image.height = h;
  // The byte count is computed in size_t before copying, and the stb buffer is freed right after
  // the copy.
  image.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  // The alpha rule runs on the decoded bytes, after the file's own alpha has been read.
  ApplyImageAlpha(image, alpha);
  return image;
}

void ApplyImageAlpha(Image& image, ImageAlpha alpha) {
  auto& p = image.rgba;
  const std::size_t n = p.size() / 4;
  switch (alpha) {
    case ImageAlpha::Default:
      break;
    case ImageAlpha::SuperBlackTransparent:
      for (std::size_t i = 0; i < n; ++i)
        if (p[i * 4] == 0 && p[i * 4 + 1] == 0 && p[i * 4 + 2] == 0) p[i * 4 + 3] = 0;
      break;
    case ImageAlpha::TopLeftPixelTransparent: {
      // An empty picture has no top-left texel to read.
      if (n == 0) break;
      const std::uint8_t r = p[0], g = p[1], b = p[2];
      for (std::size_t i = 0; i < n; ++i)
        p[i * 4 + 3] = (p[i * 4] == r && p[i * 4 + 1] == g && p[i * 4 + 2] == b) ? 0 : 255;
      break;
    }
    case ImageAlpha::AlphaFromIntensity:
      for (std::size_t i = 0; i < n; ++i)
        p[i * 4 + 3] = static_cast<std::uint8_t>((p[i * 4] + p[i * 4 + 1] + p[i * 4 + 2]) / 3);
      break;
  }
}

}  // namespace platform
