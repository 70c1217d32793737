// Pictures of the main window and the HUD (icons, preview border, sky, sea,
// sprites, cursor) and the shadow-mapping shader files.
#pragma once
#include "gamedata.h"

namespace gamedata {

void MakeInterfacePictures(const Output& out);
void MakeShaders(const Output& out);

}  // namespace gamedata
