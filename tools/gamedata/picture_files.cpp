// Picture files through stb_image_write: JPEG, PNG and 24-bit BMP.
#include <stb_image_write.h>

#include <algorithm>

#include "gamedata.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/texts.h"

namespace gamedata {

namespace {
// stb calls this once per chunk of encoded output; context is the std::string handed to the
// encoder, which collects the whole file.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

// The extension is matched case-folded, so ".PNG" works too. Pixels are repacked in order from
// Rgba structs into packed bytes, which assumes pixels() holds width times height entries.
std::string EncodePicture(std::string_view extension, const Image& image) {
  const std::string ext = platform::FoldCase(extension);
  const int w = image.width(), h = image.height();
  std::string bytes;
  int ok = 0;
  if (ext == ".png") {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < image.pixels().size(); ++i) {
      const Rgba p = image.pixels()[i];
      rgba[i * 4] = p.r, rgba[i * 4 + 1] = p.g, rgba[i * 4 + 2] = p.b, rgba[i * 4 + 3] = p.a;
    }
    // Four channels, with a row stride of w * 4 bytes.
    ok = stbi_write_png_to_func(Append, &bytes, w, h, 4, rgba.data(), w * 4);
  } else if (ext == ".jpg" || ext == ".jpeg" || ext == ".bmp") {
    // JPEG and BMP hold no alpha: colours are written as they are.
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < image.pixels().size(); ++i) {
      const Rgba p = image.pixels()[i];
      rgb[i * 3] = p.r, rgb[i * 3 + 1] = p.g, rgb[i * 3 + 2] = p.b;
    }
    // 92 is the JPEG quality on stb's 1 to 100 scale.
    ok = ext == ".bmp" ? stbi_write_bmp_to_func(Append, &bytes, w, h, 3, rgb.data())
                       : stbi_write_jpg_to_func(Append, &bytes, w, h, 3, rgb.data(), 92);
  } else {
    throw platform::LoadError(std::string(extension), "unknown picture format");
  }
  // stb returns 0 on failure, and an empty result is treated as a failure too.
  if (!ok || bytes.empty()) throw platform::LoadError(std::string(extension), "picture could not be encoded");
  return bytes;
}

void WritePicture(const Output& out, std::string_view windowsPath, const Image& image) {
  const size_t dot = windowsPath.rfind('.');
  // With no dot the extension is empty, and EncodePicture throws as for an unknown format.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : windowsPath.substr(dot);
  std::string bytes;
  // Encoding comes before WriteBytes, so a picture that fails creates neither a folder nor a file.
  // The rethrow swaps the bare extension for the full path in the error.
  try {
    bytes = EncodePicture(ext, image);
  } catch (const platform::LoadError& e) {
    throw platform::LoadError(std::string(windowsPath), e.reason());
  }
  out.WriteBytes(windowsPath, bytes);
}

}  // namespace gamedata
