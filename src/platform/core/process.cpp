// Process start and wait on Linux: fork, chdir, exec; pipes for stdin and
// output; a process group per child, a clock, and the end signals watched.
#include "platform/core/process.h"
#include "platform/core/process_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/core/settings.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
bool IsExecutableFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}
}  // namespace

fs::path FindProgram(const std::string& name, const fs::path& folder) {
  if (!folder.empty()) return IsExecutableFile(folder / name) ? fs::absolute(folder / name) : fs::path();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? fs::absolute(name) : fs::path();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t next = dirs.find(':', pos);
    if (next == std::string::npos) next = dirs.size();
    const std::string dir = dirs.substr(pos, next - pos);
    pos = next + 1;
    if (dir.empty()) continue;
    if (IsExecutableFile(fs::path(dir) / name)) return fs::path(dir) / name;
  }
  return {};
}

namespace {

// The process group of the program being waited for (0: none) and the end
// signal that came meanwhile. Read by the signal handler and at exit.
volatile sig_atomic_t g_child_group = 0;
volatile sig_atomic_t g_end_signal = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void KillChildGroup() {
  if (g_child_group > 0) ::kill(-static_cast<pid_t>(g_child_group), SIGKILL);
}

// Async-signal-safe: kill and a store.
void OnEndSignal(int sig) {
  KillChildGroup();
  g_end_signal = sig;
}

// An exit() while a program runs (from any thread) takes its group along.
void RegisterExitKill() {
  static const bool registered = [] {
    std::atexit([] { KillChildGroup(); });
    return true;
  }();
  (void)registered;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

namespace detail {

ProcessResult RunChild(const std::vector<std::string>& argv, const fs::path& workFolder,
                       const std::optional<std::string>& stdinData, double timeLimitSeconds,
                       std::uintmax_t maxFileBytes) {
  ProcessResult result;
  if (argv.empty()) return result;
  const fs::path program = FindProgram(argv[0]);
  if (program.empty()) return result;
  const double limit = timeLimitSeconds < 0 ? GetSettings().ProcessTimeLimit : timeLimitSeconds;
  RegisterExitKill();

  // Everything the child needs is prepared before fork.
  std::vector<std::string> args = argv;
  args[0] = program.string();
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const std::string folder = workFolder.empty() ? std::string(".") : workFolder.string();

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (stdinData && ::pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
      if (fd >= 0) ::close(fd);
    return result;
  }

  // The end signals are caught from before the fork, so that none can end us
  // between the fork and the moment the group is known.
  g_child_group = 0;
  g_end_signal = 0;
  struct sigaction on_end {}, old_end[std::size(kEndSignals)];
  on_end.sa_handler = OnEndSignal;
  sigemptyset(&on_end.sa_mask);
  for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &on_end, &old_end[i]);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // Our death, even by SIGKILL, ends the child itself (not what it started:
    // that is left to the kill of the group, which a SIGKILL of ours skips).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    for (int sig : {SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
    if (maxFileBytes != 0) {
      // Never above a limit we run under ourselves.
      struct rlimit fsize {};
      ::getrlimit(RLIMIT_FSIZE, &fsize);
      if (fsize.rlim_max == RLIM_INFINITY || maxFileBytes < fsize.rlim_max) fsize.rlim_cur = maxFileBytes;
      ::setrlimit(RLIMIT_FSIZE, &fsize);
    }
    int in_fd = stdinData ? in_pipe[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(in_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(out_pipe[1], 2);
    if (::chdir(folder.c_str()) != 0) {
      const int code = 127;
      ssize_t ignored = ::write(err_pipe[1], &code, sizeof code);
      (void)ignored;
      ::_exit(127);
    }
    ::execv(cargs[0], cargs.data());
    const int code = errno;
    ssize_t ignored = ::write(err_pipe[1], &code, sizeof code);
    (void)ignored;
    ::_exit(127);
  }
  if (pid > 0) {
    ::setpgid(pid, pid);  // also here, so the group exists before we may kill it
    g_child_group = pid;
    if (g_end_signal != 0) KillChildGroup();
  }
  if (stdinData) ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid < 0) {
    for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &old_end[i], nullptr);
    if (stdinData) ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return result;
  }

  // Feed stdin and drain the output together, so neither side can block the
  // other, and watch the clock. A write to a child that has closed its input
  // must not kill us.
  struct sigaction ignore_pipe {}, old_pipe {};
  ignore_pipe.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore_pipe, &old_pipe);
  size_t written = 0;
  int in_fd = stdinData ? in_pipe[1] : -1;
  // A blocking write of more than the pipe holds would wait for the child,
  // while the child waits for us to read its output.
  if (in_fd >= 0) ::fcntl(in_fd, F_SETFL, ::fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  if (in_fd >= 0 && stdinData->empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0];
  auto close_fd = [](int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  };
  const Clock::time_point start = Clock::now();
  Clock::time_point term_sent{}, exited_at{};
  enum class Stop { None, Term, Kill } stop = Stop::None;
  bool exited = false;
  char buf[4096];
  while (!exited || out_fd >= 0) {
    if (!exited) {
      if (g_end_signal != 0 && stop != Stop::Kill) {
        KillChildGroup();
        stop = Stop::Kill;
      } else if (limit > 0 && stop == Stop::None && SecondsSince(start) >= limit) {
        result.timedOut = true;
        ::kill(-pid, SIGTERM);
        term_sent = Clock::now();
        stop = Stop::Term;
      } else if (stop == Stop::Term && SecondsSince(term_sent) >= kTermGraceSeconds) {
        ::kill(-pid, SIGKILL);
        stop = Stop::Kill;
      }
    } else if (SecondsSince(exited_at) >= kTermGraceSeconds) {
      // Something outside the group still holds the output open.
      close_fd(out_fd);
      break;
    }

    pollfd fds[2];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // Short waits: the clock and the child's end are looked at between them.
    if (::poll(n > 0 ? fds : nullptr, static_cast<nfds_t>(n), 50) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == out_fd && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t r = ::read(out_fd, buf, sizeof buf);
        if (r > 0) {
          result.output.append(buf, static_cast<size_t>(r));
        } else if (r == 0 || errno != EINTR) {
          close_fd(out_fd);
        }
      } else if (fds[i].fd == in_fd && (fds[i].revents & (POLLOUT | POLLHUP | POLLERR))) {
        const ssize_t w = ::write(in_fd, stdinData->data() + written, stdinData->size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 && errno != EINTR && errno != EAGAIN) written = stdinData->size();
        if (written >= stdinData->size()) close_fd(in_fd);
      }
    }

    if (!exited) {
      // Seen ended but not reaped yet: the group id stays ours while the
      // leader is a zombie, so what is left of the group is killed safely.
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
        ::kill(-pid, SIGKILL);
        exited = true;
        exited_at = Clock::now();
        close_fd(in_fd);
      }
    }
  }
  close_fd(in_fd);
  close_fd(out_fd);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);

  int exec_errno = 0;
  const ssize_t got = ::read(err_pipe[0], &exec_errno, sizeof exec_errno);
  ::close(err_pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_child_group = 0;
  for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &old_end[i], nullptr);
  result.endSignal = g_end_signal;
  g_end_signal = 0;
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return result;  // exec or chdir failed
  result.started = true;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

}  // namespace detail

}  // namespace platform
