// Process start and wait on Windows: CreateProcessW with a quoted command
// line, pipes for stdin and output, and a job object that holds the program
// and all it starts: the time limit, Ctrl-C or Ctrl-Break, and our own end
// (the job's last handle closes with us) end the whole tree.
#include "platform/core/process.h"
#include "platform/core/process_child.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/core/settings.h"
#include "platform/core/windows_text.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool IsProgramFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// name as given, or with ".exe" when it has no extension.
fs::path InFolder(const fs::path& folder, const std::string& name) {
  fs::path p = folder / WideFromUtf8(name);
  if (IsProgramFile(p)) return fs::absolute(p);
  if (!p.has_extension()) {
    p += L".exe";
    if (IsProgramFile(p)) return fs::absolute(p);
  }
  return {};
}

std::wstring Environment(const wchar_t* name) {
  wchar_t buf[32768];
  const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
  return n > 0 && n < 32768 ? std::wstring(buf, n) : std::wstring();
}

}  // namespace

fs::path FindProgram(const std::string& name, const fs::path& folder) {
  if (!folder.empty()) return InFolder(folder, name);
  if (name.find_first_of("/\\") != std::string::npos || (name.size() > 1 && name[1] == ':'))
    return InFolder({}, name);
  std::wstring dirs = Environment(L"PATH");
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t next = dirs.find(L';', pos);
    if (next == std::wstring::npos) next = dirs.size();
    const std::wstring dir = dirs.substr(pos, next - pos);
    pos = next + 1;
    if (dir.empty()) continue;
    if (fs::path p = InFolder(dir, name); !p.empty()) return p;
  }
  // The game's package brings 7-Zip beside its programs; 7-Zip's own
  // installer puts it under Program Files and does not touch PATH.
  if (fs::path p = InFolder(WideFromUtf8(ProgramFolderUtf8()), name); !p.empty()) return p;
  if (name == "7z" || name == "7z.exe") {
    for (const wchar_t* root : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) {
      const std::wstring base = Environment(root);
      if (base.empty()) continue;
      if (fs::path p = InFolder(fs::path(base) / L"7-Zip", name); !p.empty()) return p;
    }
  }
  return {};
}

namespace {

// The job of the program being waited for and the end request that came
// meanwhile (SIGINT for Ctrl-C, SIGTERM for Ctrl-Break, a closed console or
// a log-off). Read by the console handler, which runs on a thread of its own.
std::atomic<HANDLE> g_job{nullptr};
std::atomic<int> g_end_signal{0};

BOOL WINAPI OnConsoleEnd(DWORD event) {
  g_end_signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  if (HANDLE job = g_job.load()) TerminateJobObject(job, 1);
  return TRUE;
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Handle {
  HANDLE h = nullptr;
  ~Handle() { Close(); }
  void Close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace

// Windows has no limit on the size of the files one process writes (a job
// object limits memory and time only): maxFileBytes is not applied there,
// and an archive's bound rests on its listing alone.
ProcessResult detail::RunChild(const std::vector<std::string>& argv, const fs::path& workFolder,
                               const std::optional<std::string>& stdinData, double timeLimitSeconds,
                               std::uintmax_t /*maxFileBytes*/) {
  ProcessResult result;
  if (argv.empty()) return result;
  const fs::path program = FindProgram(argv[0]);
  if (program.empty()) return result;
  const double limit = timeLimitSeconds < 0 ? GetSettings().ProcessTimeLimit : timeLimitSeconds;

  std::vector<std::wstring> wide{program.wstring()};
  for (size_t i = 1; i < argv.size(); ++i) wide.push_back(WideFromUtf8(argv[i]));
  std::wstring line = CommandLine(wide);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle in_read, in_write, out_read, out_write;
  if (stdinData) {
    if (!CreatePipe(&in_read.h, &in_write.h, &inherit, 0)) return result;
    SetHandleInformation(in_write.h, HANDLE_FLAG_INHERIT, 0);
  } else {
    in_read.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
  }
  if (!CreatePipe(&out_read.h, &out_write.h, &inherit, 0)) return result;
  SetHandleInformation(out_read.h, HANDLE_FLAG_INHERIT, 0);

  Handle job;
  job.h = CreateJobObjectW(nullptr, nullptr);
  if (!job.h) return result;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION kill_on_close{};
  kill_on_close.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &kill_on_close, sizeof kill_on_close);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read.h;
  si.hStdOutput = out_write.h;
  si.hStdError = out_write.h;
  PROCESS_INFORMATION pi{};
  const std::wstring folder = workFolder.empty() ? std::wstring() : fs::absolute(workFolder).wstring();
  g_end_signal = 0;
  SetConsoleCtrlHandler(OnConsoleEnd, TRUE);
  // Suspended until it is in the job, so that nothing it starts escapes.
  const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                                      folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  in_read.Close();
  out_write.Close();
  if (!started) {
    SetConsoleCtrlHandler(OnConsoleEnd, FALSE);
    return result;
  }
  Handle process{pi.hProcess}, thread{pi.hThread};
  AssignProcessToJobObject(job.h, process.h);
  g_job = job.h;
  ResumeThread(thread.h);

  // stdin is fed and the output drained on threads of their own, so that
  // neither side can block the other while this one watches the clock.
  std::thread feeder;
  if (stdinData) {
    feeder = std::thread([&, pipe = in_write.h] {
      size_t done = 0;
      while (done < stdinData->size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(stdinData->size() - done, 1u << 16));
        if (!WriteFile(pipe, stdinData->data() + done, chunk, &n, nullptr)) break;
        done += n;
      }
      CloseHandle(pipe);
    });
    in_write.h = nullptr;  // the feeder closes it
  }
  std::thread reader([&, pipe = out_read.h] {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) result.output.append(buf, n);
  });

  const Clock::time_point start = Clock::now();
  while (WaitForSingleObject(process.h, 50) == WAIT_TIMEOUT) {
    if (g_end_signal != 0) {
      TerminateJobObject(job.h, 1);
    } else if (limit > 0 && SecondsSince(start) >= limit) {
      result.timedOut = true;
      TerminateJobObject(job.h, 1);
    }
  }
  // What the program started may live on and hold the output open: the job
  // ends with its first process.
  TerminateJobObject(job.h, 1);
  g_job = nullptr;
  SetConsoleCtrlHandler(OnConsoleEnd, FALSE);
  // With the whole job gone, a write still waiting fails and the output's
  // last writer is closed.
  if (feeder.joinable()) feeder.join();
  reader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  result.started = true;
  result.exitCode = static_cast<int>(code);
  result.endSignal = g_end_signal;
  g_end_signal = 0;
  return result;
}

}  // namespace platform
