// The shadow-mapping program files of the demo game folder:
// "shadowmap_vp.glsl" and "shadowmap_fp.glsl".
#pragma once
#include "gamedata.h"

namespace gamedata {

void MakeShaders(const Output& out);

}  // namespace gamedata
