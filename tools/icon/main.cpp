// make-icon FILE.png [SIZE]: the game's desktop icon, drawn as the demo
// pictures are: a sight over the sea, the hero's initial in its middle.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "gamedata.h"
#include "platform/core/files.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make-icon FILE.png [SIZE]\n");
    return 2;
  }
  // atoi gives 0 for a non-number, which the range check below rejects.
  const int n = argc == 3 ? std::atoi(argv[2]) : 64;
  if (n < 16 || n > 512) {
    std::fprintf(stderr, "make-icon: SIZE is 16 to 512\n");
    return 2;
  }
  try {
    using gamedata::Rgba;
    const float s = static_cast<float>(n);
    // A transparent canvas; each shape is painted over the ones before it.
    gamedata::Image icon(n, n, Rgba{0, 0, 0, 0});
    icon.FillEllipse(s / 2, s / 2, s * 0.47f, s * 0.47f, Rgba{20, 70, 120, 255});
    icon.FillEllipse(s / 2, s * 0.62f, s * 0.40f, s * 0.22f, Rgba{30, 110, 160, 255});
    const Rgba red{220, 40, 30, 255};
    icon.FillEllipse(s / 2, s / 2, s * 0.36f, s * 0.36f, red);
    // A smaller blue disc over the red one leaves a red ring 0.05 × SIZE wide.
    icon.FillEllipse(s / 2, s / 2, s * 0.31f, s * 0.31f, Rgba{20, 70, 120, 255});
    icon.Line(s / 2, s * 0.06f, s / 2, s * 0.28f, s * 0.05f, red);
    icon.Line(s / 2, s * 0.72f, s / 2, s * 0.94f, s * 0.05f, red);
    icon.Line(s * 0.06f, s / 2, s * 0.28f, s / 2, s * 0.05f, red);
    icon.Line(s * 0.72f, s / 2, s * 0.94f, s / 2, s * 0.05f, red);
    const float px = s * 0.42f;
    // y is the top of the text line, so the glyph's top is raised 0.6 px above the centre, e.g.
    // SIZE 64 gives px 26.88 and y 15.
    icon.CentredText(n / 2, static_cast<int>(s / 2 - px * 0.6f), px, "Б", Rgba{250, 230, 120, 255},
                     gamedata::Font::Bold);
    // Encoding or writing errors throw into the catch below and exit with 1.
    platform::WriteFileAtomic(argv[1], gamedata::EncodePicture(".png", icon));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
