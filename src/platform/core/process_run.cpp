// RunProcess on every system: the child's run, then any end signal that came
// for us while it ran, passed on unless the caller holds it.
#include <csignal>

#include "platform/core/process_child.h"

namespace platform {

void RaiseEndSignal(const ProcessResult& result) {
  if (result.endSignal != 0) std::raise(result.endSignal);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& workFolder,
                         const std::optional<std::string>& stdinData, double timeLimitSeconds, bool holdEndSignal,
                         std::uintmax_t maxFileBytes) {
  ProcessResult result = detail::RunChild(argv, workFolder, stdinData, timeLimitSeconds, maxFileBytes);
  if (!holdEndSignal) RaiseEndSignal(result);
  return result;
}

}  // namespace platform
