// Skin pictures for the character bodies, painted onto the shared layout of
// smd_body.h from a palette and a few style choices.
#pragma once
#include <cstdint>

#include "gamedata.h"

namespace gamedata::smd {

enum class Pattern { Plain, Stripes, Camo, Plates, Coat };

struct Palette {
  Rgba skin{214, 168, 130, 255};
  Rgba hair{60, 40, 25, 255};
  Rgba shirt{90, 110, 70, 255};
  Rgba trim{200, 180, 60, 255};  // buttons, belts, stripes
  Rgba pants{60, 60, 70, 255};
  Rgba boots{40, 32, 28, 255};
  Rgba gear{70, 80, 60, 255};    // hat, helmet, pads, backpack, cape
  Rgba metal{150, 155, 165, 255};
  Rgba eyes{40, 60, 90, 255};
  Pattern pattern = Pattern::Plain;
  bool longSleeves = false;
  bool gloves = false;
  bool beard = false;
  bool bandana = false;
  bool longHair = false;
};

// A square skin of the given size (a power of two, 128 or more).
Image PaintSkin(const Palette& palette, std::uint64_t seed, int size = 256);

}  // namespace gamedata::smd
