/*
 * Starts an Xvfb process, waits on a pipe until it reports its display number, and later ends and
 * reaps it by pid. Start records the pid before it waits, so that Stop can clean up when no number
 * arrives. Stop does nothing when no process is recorded, so it may be called twice.
 */
#include "gl_real/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace velkor::test {

namespace {

bool ExecutableOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // After a trailing colon start equals the length; substr then gives an empty name, which is
  // skipped like other empty entries.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool XvfbServer::Start(std::string* error) {
  if (!ExecutableOnPath("Xvfb")) {
    *error = "Xvfb is not installed";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  // The write end goes to the child as fd 3, without close-on-exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"};
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must stay unchanged until the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the parent kept its write end open, read would not see end of file when Xvfb dies early.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    *error = "Xvfb could not be started";
    return false;
  }
  pid_ = pid;

  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The number may arrive in pieces, such as "9" and then "9\n"; one deadline spans all the reads.
  while (number.empty() || number.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd poll_fd = {fds[0], POLLIN, 0};
    if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof(buffer));
    if (got <= 0) break;  // Xvfb ended
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    Stop();
    *error = "Xvfb did not report a display";
    return false;
  }
  number.pop_back();
  display_ = ":" + number;
  return true;
}

void XvfbServer::Stop() {
  // Also keeps 0 and -1 away from kill, where they address whole groups of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 50 polls of 100 ms give Xvfb about 5 seconds to exit before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace velkor::test
