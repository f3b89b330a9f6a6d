// A test with the recording fake GL plugged in, fresh binding caches and a
// running logger whose lines the test can read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gl/gl_functions.h"
#include "engine/gl/gl_state.h"
#include "engine/core/log.h"
#include "fake_gl.h"
#include "support/test_host.h"

namespace velkor::test {

class FakeGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestHost();
    ResetGlCaches();
    gl_ = &InstallFakeGl();
    SetGlLookup(FakeGlLookup, FakeGlLookup);
    SetGlCheckTiming(GlCheckTiming::kEachCall);
    gl_->calls.clear();
    StartLogger();
  }
  void TearDown() override { StopLogger(); }

  // Stops the logger and returns the lines written so far.
  std::vector<std::string> LogLines() {
    StopLogger();
    const std::string text = ReadWholeFile("log.txt");
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  TempDirectory dir_;
  FakeGl* gl_ = nullptr;
};

// Each call followed by the glGetError of its check.
inline std::vector<std::string> Checked(const std::vector<std::string>& calls) {
  std::vector<std::string> result;
  for (const std::string& call : calls) {
    result.push_back(call);
    result.push_back("glGetError()");
  }
  return result;
}

}  // namespace velkor::test
