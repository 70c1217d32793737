// RGBA pictures decoded from image files, and the alpha rules materials apply.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// How a picture's alpha channel is made:
// Default keeps the file's alpha (opaque when it has none);
// SuperBlackTransparent makes pure black (0,0,0) texels transparent;
// TopLeftPixelTransparent makes every texel of the top-left texel's colour
// transparent; AlphaFromIntensity sets alpha to the mean of R, G and B.
enum class ImageAlpha { Default, SuperBlackTransparent, TopLeftPixelTransparent, AlphaFromIntensity };

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes per texel
};

// Decodes any format stb_image reads (BMP, JPEG, PNG, TGA...). The path goes
// through ResolvePath. Throws LoadError naming the file and the reason.
Image LoadImage(std::string_view path, ImageAlpha alpha = ImageAlpha::Default);
void ApplyImageAlpha(Image& image, ImageAlpha alpha);

}  // namespace platform
