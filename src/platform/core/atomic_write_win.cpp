// Whole-or-nothing writes on Windows: a temporary file beside the target,
// flushed to the disk, then moved over the target in one step.
#include <windows.h>

#include <string>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/windows_text.h"

namespace platform {

namespace {
// Turns a Windows error code into its system text, stripped of trailing line breaks and periods,
// or "error N" when the system has none. The system-allocated buffer is freed with LocalFree.
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text ? Utf8FromWide(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  return out;
}
}  // namespace

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
  const fs::path target = ResolvePath(path);
  const std::string name = std::string(path);
  fs::path tmp = target;
  // The process id keeps two processes writing the same target from sharing a temporary file.
  // Placing it beside the target keeps the final move on one volume.
  tmp += ".tmp-" + std::to_string(GetCurrentProcessId());
  HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw LoadError(name, "cannot create: " + SystemMessage(GetLastError()));
  size_t done = 0;
  DWORD failure = 0;
  while (done < bytes.size() && failure == 0) {
    // WriteFile takes a DWORD length, so data goes in chunks of at most 1 GiB; a 3 GiB write takes
    // three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr)) failure = GetLastError();
    done += n;
  }
  // Flushed before the move so the new content is on disk before it replaces the old. A close
  // failure counts only when nothing failed earlier.
  if (failure == 0 && !FlushFileBuffers(file)) failure = GetLastError();
  if (!CloseHandle(file) && failure == 0) failure = GetLastError();
  if (failure != 0) {
    DeleteFileW(tmp.c_str());
    throw LoadError(name, "write failed: " + SystemMessage(failure));
  }
  if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // The error is read before DeleteFileW, which would overwrite it.
    const DWORD why = GetLastError();
    DeleteFileW(tmp.c_str());
    throw LoadError(name, "cannot replace: " + SystemMessage(why));
  }
}

}  // namespace platform
