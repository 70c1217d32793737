// The asset list "M_Patch.Game": names and paths of levels, music and voices.
#include "fuzz_support.h"
#include "base/fields.h"
#include "base/asset_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("M_Patch.Game", data, size);
  T_GAME_PATCH list;
  LoadAssetList(list, path);
  for (const std::string& name : list.Names) {
    const std::string found = FindAsset(list, name);
    (void)AssetFolder(found);
    (void)AssetFileName(found);
    (void)LevelDigit(AssetFolder(found));
  }
  return 0;
}
