// Text fields and vectors: the field reader every text format goes through.
// The first byte picks the separator, the rest is the line.
#include "fuzz_support.h"
#include "platform/core/error.h"
#include "scripts/script_points.h"
#include "base/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separators[] = {'|', '>', ';', '\\'};
  const char sep = separators[data[0] % 4];
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  for (int n = -1; n <= 6; ++n) {
    (void)GetFieldBy(line, n, sep);
    (void)GetField(line, n);
    (void)ActionField(line, n);
    try {
      (void)GetFieldFloat(line, n);
    } catch (const platform::ConvertError&) {
    }
    try {
      (void)GetFieldVector(line, n, sep);
    } catch (const platform::ConvertError&) {
    }
  }
  try {
    (void)TextToFloat(line);
  } catch (const platform::ConvertError&) {
  }
  (void)BotKindValid(line);
  (void)LevelDigit(line);
  (void)ParentFolder(line, sep);
  return 0;
}
