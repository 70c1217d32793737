// Pictures of the main window and the HUD (icons, preview border, sky, sea,
// sprites, cursor).
#pragma once
#include "gamedata.h"

namespace gamedata {

void MakeInterfacePictures(const Output& out);

}  // namespace gamedata
