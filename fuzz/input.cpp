// Input scripts (--input): frame, action and arguments a line; every frame's
// events are played, so the cursor arithmetic runs on what the file holds.
#include "fuzz_support.h"
#include "platform/window/input.h"
#include "shell/input_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietGame();
  platform::SetCursorBounds(1280, 1024);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("input.txt", data, size);
  try {
    const T_InputScript script = LoadInputScript(path);
    for (const auto& [frame, events] : script.Frames) {
      platform::BeginInputFrame();
      PlayInputFrame(script, frame);
    }
  } catch (const std::exception&) {
  }
  platform::ReleaseAllKeys();
  platform::SetCursorPos(0, 0);
  return 0;
}
