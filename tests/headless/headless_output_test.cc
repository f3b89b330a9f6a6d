// Output the headless host cannot write whole (a full disk, a missing folder)
// ends the run with a message that names the file and gives the system's
// reason, never with 0 and a file that silently holds less than it claims.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/hosts/headless/headless_host.h"
#include "scratch_folder.h"

namespace velkor::headless {
namespace {

using ::testing::ExitedWithCode;

using test::ScratchFolder;

TEST(HeadlessOutputDeathTest, AFileThatCannotBeWrittenWholeEndsTheRunWithItsNameAndReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
  struct Case {
    const char* what;
    std::string wav, trace, png_prefix;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"sound on a full disk", "/dev/full", "", "frame_", 1,
       "Can't write the sound, file_name: /dev/full: No space left on device"},
      {"trace on a full disk", "", "/dev/full", "frame_", 1,
       "Can't write the trace, file_name: /dev/full: No space left on device"},
      // The frame's name leads to the full device.
      {"frame on a full disk", "", "", "full_", 1,
       "Can't write the frame, file_name: full_000002\\.png: No space left on device"},
      {"frame in a missing folder", "", "", "no/such/", 1,
       "Can't write the frame, file_name: no/such/000002\\.png: No such file or directory"},
      {"sound in a missing folder", "no/such/out.wav", "", "frame_", 2,
       "Can't create the sound file, file_name: no/such/out\\.wav: No such file or directory"},
      {"trace in a missing folder", "", "no/such/out.trace", "frame_", 2,
       "Can't create the trace, file_name: no/such/out\\.trace: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    std::filesystem::create_symlink("/dev/full", "full_000002.png");
    Options options;
    options.frame_limit = 300;
    options.wav_path = c.wav;
    options.trace_path = c.trace;
    options.png_prefix = c.png_prefix;
    options.png_frames = {2};
    EXPECT_EXIT(RunHeadless(options), ExitedWithCode(c.code), c.message);
  }
}

TEST(HeadlessOutputDeathTest, WholeFilesEndTheRunWithZero) {
  ScratchFolder folder;
  Options options;
  options.frame_limit = 300;
  options.wav_path = "out.wav";
  options.trace_path = "out.trace";
  options.png_frames = {2};
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velkor::headless
