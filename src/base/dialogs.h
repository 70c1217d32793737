// The game's own boxes.
#pragma once

// The box that the page and asset-list loaders show when they fail.
void ShowErrorBox();
