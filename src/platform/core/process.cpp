// Process start and wait on POSIX: fork, chdir, exec; pipes for stdin and output.
#include "platform/core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

ProcessResult RunProcess(const std::vector<std::string>& argv, const fs::path& workFolder,
                         const std::optional<std::string>& stdinData) {
  ProcessResult result;
  if (argv.empty()) return result;
  const fs::path program = FindProgram(argv[0]);
  if (program.empty()) return result;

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

  const pid_t pid = ::fork();
  if (pid == 0) {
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
  if (stdinData) ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid < 0) {
    if (stdinData) ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return result;
  }

  // Feed stdin and drain the output together, so neither side can block the other.
  // A write to a child that has closed its input must not kill us.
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
  char buf[4096];
  while (out_fd >= 0 || in_fd >= 0) {
    pollfd fds[2];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == out_fd && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t r = ::read(out_fd, buf, sizeof buf);
        if (r > 0) {
          result.output.append(buf, static_cast<size_t>(r));
        } else if (r == 0 || errno != EINTR) {
          ::close(out_fd);
          out_fd = -1;
        }
      } else if (fds[i].fd == in_fd && (fds[i].revents & (POLLOUT | POLLHUP | POLLERR))) {
        const ssize_t w = ::write(in_fd, stdinData->data() + written, stdinData->size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 && errno != EINTR && errno != EAGAIN) written = stdinData->size();
        if (written >= stdinData->size()) {
          ::close(in_fd);
          in_fd = -1;
        }
      }
    }
  }
  ::sigaction(SIGPIPE, &old_pipe, nullptr);

  int exec_errno = 0;
  const ssize_t got = ::read(err_pipe[0], &exec_errno, sizeof exec_errno);
  ::close(err_pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return result;  // exec or chdir failed
  result.started = true;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace platform
