#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/fatal.h"
#include "engine/log.h"
#include "support/test_host.h"

namespace velkor {
namespace {

using test::ReadWholeFile;
using test::TempDirectory;

TEST(Logger, WritesLinesWithCrLfAndDropsOutsideARun) {
  TempDirectory dir;
  Log("before start");
  StartLogger();
  Log("first");
  *LogStream() << "value: " << 42 << '.';
  Log("");
  StopLogger();
  Log("after stop");
  StopLogger();  // a second stop does nothing
  EXPECT_EQ(ReadWholeFile("log.txt"), "first\r\nvalue: 42.\r\n\r\n");
}

TEST(Logger, SecondRunAppends) {
  TempDirectory dir;
  StartLogger();
  Log("run one");
  StopLogger();
  StartLogger();
  Log("run two");
  StopLogger();
  EXPECT_EQ(ReadWholeFile("log.txt"), "run one\r\nrun two\r\n");
}

}  // namespace
}  // namespace velkor
