/*
 * Runs the game in a forked child and hands the parent its exit code and trace. The trace file is
 * the only link between them, so it is read after waitpid, once the child has finished writing. A
 * relative trace_path must name the same file from `folder` as from the parent's folder.
 */
#include "support/headless_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velkor::test {

std::string BinaryDir() {
  const char* dir = std::getenv("VELKOR_BINARY_DIR");
  return dir ? dir : ".";
}

HeadlessRun RunHeadlessInChild(const std::string& folder, const std::string& trace_path,
                               const std::function<void(headless::Options&)>& set_up) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(3);
    headless::Options options;
    options.trace_path = trace_path;
    set_up(options);
    // Must end the process; a return would let the child go on into the parent's code below.
    headless::RunHeadless(options);
  }
  HeadlessRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream trace(trace_path);
  for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
  return run;
}

std::vector<TraceLine> ParseTrace(const std::vector<std::string>& lines) {
  std::vector<TraceLine> parsed;
  parsed.reserve(lines.size());
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    TraceLine t;
    // Fields missing from a short line stay empty.
    fields >> t.frame >> t.action >> t.file;
    parsed.push_back(t);
  }
  return parsed;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace velkor::test
