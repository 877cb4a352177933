#pragma once
// Runs work in a child process without root's powers (as nobody when the
// tests run as root), so that permissions really bind; answers the text the
// work returned, or a text starting "child " when the child failed.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace host_test {

inline std::string run_unprivileged(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return "child pipe failed";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::string text = work();
    ssize_t ignored = ::write(fds[1], text.data(), text.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return text;
}

// The user the work above runs as.
inline uid_t unprivileged_uid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }
inline gid_t unprivileged_gid() { return ::geteuid() == 0 ? 65534 : ::getegid(); }

}  // namespace host_test
