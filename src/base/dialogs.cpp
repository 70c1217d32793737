/*
 * Shows the game's error box, passing the same text for both arguments of the platform message
 * box.
 */
#include "base/dialogs.h"

#include "platform/window/dialogs.h"

void ShowErrorBox() { platform::ShowMessage("Ошибки!!!", "Ошибки!!!"); }
