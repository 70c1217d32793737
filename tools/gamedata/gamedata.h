// Shared helpers of the demo game folder generator: the output folder, RGBA
// pictures with simple drawing, picture files, 3DS export and a seeded
// random generator. Every piece of content is made through these.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gamedata {

// The game folder being made. Paths are written Windows-style as the game
// names them ("Levels\1\Level.3DS"); folders are created on the way.
struct Output {
  std::filesystem::path root;

  // root / path with "\" turned into "/"; creates the parent folders.
  std::filesystem::path Path(std::string_view windowsPath) const;
  // UTF-8 lines written as code page 1251 with CR LF, whole or not at all.
  void WriteText(std::string_view windowsPath, const std::vector<std::string>& lines) const;
  void WriteBytes(std::string_view windowsPath, std::string_view bytes) const;
};

// A small deterministic generator (splitmix64): the same seed gives the same
// content on every machine, independent of the game's own generator.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Unit();                         // 0 <= result < 1
  int Int(int n);                        // 0 <= result < n
  float Range(float from, float to);     // from <= result < to

 private:
  std::uint64_t state_;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
Rgba Mix(Rgba a, Rgba b, float t);  // t = 0 gives a, 1 gives b
Rgba Shade(Rgba c, float factor);   // multiplies r, g, b (clamped)

enum class Font { Regular, Bold, Condensed };

// An RGBA picture, top row first. Drawing clips to the picture.
class Image {
 public:
  Image(int width, int height, Rgba fill = {});
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Rgba at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const std::vector<Rgba>& pixels() const { return pixels_; }

  void Fill(Rgba c);
  // Blends c over the pixel by coverage (0..1) times c's own alpha.
  void Blend(int x, int y, Rgba c, float coverage = 1.0f);
  void FillRect(int x, int y, int w, int h, Rgba c);  // blended by c.a
  void Frame(int x, int y, int w, int h, int thickness, Rgba c);
  void FillEllipse(float cx, float cy, float rx, float ry, Rgba c);  // anti-aliased edge
  void Line(float x0, float y0, float x1, float y1, float thickness, Rgba c);
  // Vertical gradient from top to bottom colour inside the rectangle.
  void Gradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
  // Adds noise of the given strength (0..255) to r, g, b, evenly per pixel.
  void Noise(Rng& rng, int strength);
  // Smooth value noise that tiles across the picture, period cells per side;
  // mixes a into b by the noise value.
  void Clouds(Rng& rng, int period, Rgba a, Rgba b, float amount = 1.0f);
  // Copies src scaled into the rectangle (nearest pixel).
  void Paste(const Image& src, int x, int y, int w, int h);

  // UTF-8 text with its top-left corner at (x, y), pixel height px.
  // Returns the drawn width. Throws LoadError when the font is missing.
  int Text(int x, int y, float px, std::string_view utf8, Rgba c, Font font = Font::Regular);
  // Text with a dark outline so that it reads over any background.
  int OutlinedText(int x, int y, float px, std::string_view utf8, Rgba c, Rgba outline,
                   Font font = Font::Regular);
  // Text centred on cx.
  void CentredText(int cx, int y, float px, std::string_view utf8, Rgba c, Font font = Font::Regular,
                   bool outlined = true);

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

// Width in pixels of utf8 drawn at pixel height px.
int MeasureText(float px, std::string_view utf8, Font font = Font::Regular);

// Writes the picture in the format its extension names: .jpg/.jpeg (quality
// 92), .png or .bmp (24-bit), case-insensitively. Whole or not at all.
void WritePicture(const Output& out, std::string_view windowsPath, const Image& image);
// The encoded bytes, for callers that pack pictures themselves.
std::string EncodePicture(std::string_view extension, const Image& image);

// One mesh of a 3DS scene: triangles over positions with one uv per
// position, drawn with one material.
struct MeshPart {
  std::string name;          // object name in the 3DS file (at most 10 characters are kept)
  std::string material;      // material name
  std::string texture;       // diffuse texture file name, empty for none
  glm::vec3 diffuse{0.8f};   // material colour, 0..1
  std::vector<glm::vec3> positions;  // in the file's own frame (3DS is Z-up)
  std::vector<glm::vec2> uvs;        // same count as positions
  std::vector<std::uint32_t> indices;  // three per triangle
};

// Writes the parts as a 3DS file through assimp's exporter, one object per
// part with an identity transform. Throws LoadError on failure; the file is
// then not written.
void Export3ds(const Output& out, std::string_view windowsPath, const std::vector<MeshPart>& parts);

// Packs files into a 7-Zip archive encrypted with the game's archive password
// (contents and header). files are Windows-style paths relative to
// baseFolder, which is relative to the output folder, and keep those relative
// paths inside; archivePath is relative to the output folder. No times are
// stored. The archive is written whole or not at all; with removeFiles the
// packed files are deleted afterwards (folders left empty go too). Throws
// LoadError naming the archive when 7-Zip is missing or fails.
void PackArchive(const Output& out, std::string_view archivePath, std::string_view baseFolder,
                 const std::vector<std::string>& files, bool removeFiles);

}  // namespace gamedata
