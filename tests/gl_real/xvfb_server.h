// A private X server for tests: Xvfb picks a free display itself
// (-displayfd), and the server is stopped by its pid.
#pragma once

#include <string>

namespace velkor::test {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // False with `error` set when Xvfb is missing or does not come up.
  bool Start(std::string* error);
  void Stop();
  // ":N" once started.
  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

}  // namespace velkor::test
