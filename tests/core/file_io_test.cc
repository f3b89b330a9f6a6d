#include "engine/file_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/fatal.h"
#include "engine/log.h"
#include "support/test_host.h"

namespace velkor {
namespace {

using test::ReadWholeFile;
using test::TempDirectory;
using test::WriteWholeFile;
using testing::ExitedWithCode;
using testing::HasSubstr;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReadFile, ReadsEveryByteInBothModes) {
  TempDirectory dir;
  const std::string contents("a\0b\r\n\xff z", 7);
  WriteWholeFile("data.bin", contents);
  EXPECT_EQ(ReadFile("data.bin", false), Bytes(contents));
  EXPECT_EQ(ReadFile("data.bin", true), Bytes(contents));
}

TEST(ReadFile, EmptyFileIsNotAFailure) {
  TempDirectory dir;
  WriteWholeFile("empty.bin", "");
  EXPECT_TRUE(ReadFile("empty.bin", false).empty());
  EXPECT_TRUE(ReadFile("empty.bin", true).empty());
}

// Lenient reads of bad files give an empty vector and log nothing.
TEST(ReadFile, LenientFailuresAreSilent) {
  TempDirectory dir;
  std::filesystem::create_directory("folder");
  StartLogger();
  EXPECT_TRUE(ReadFile("missing.tga", true).empty());
  EXPECT_TRUE(ReadFile("folder", true).empty());
  EXPECT_TRUE(ReadFile("", true).empty());
  StopLogger();
  EXPECT_EQ(ReadWholeFile("log.txt"), "");
  EXPECT_TRUE(test::FatalMessages().empty());
}

TEST(ReadFileDeathTest, StrictFailuresNameTheFile) {
  TempDirectory dir;
  std::filesystem::create_directory("data");
  std::filesystem::create_directory("folder");
  EXPECT_EXIT(ReadFile("data/x.tga", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: data/x.tga"));
  // A directory is not a file, whatever the system lets a stream open.
  EXPECT_EXIT(ReadFile("folder", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: folder"));
}

TEST(ReadFileDeathTest, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDirectory dir;
  WriteWholeFile("secret.bin", "data");
  std::filesystem::permissions("secret.bin", std::filesystem::perms::none);
  EXPECT_TRUE(ReadFile("secret.bin", true).empty());
  EXPECT_EXIT(ReadFile("secret.bin", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: secret.bin"));
}

TEST(WriteFile, TruncatesALongerFile) {
  TempDirectory dir;
  WriteWholeFile("out.bin", "a much longer old content");
  WriteFile("out.bin", "new", 3);
  EXPECT_EQ(ReadWholeFile("out.bin"), "new");
  WriteFile("out.bin", nullptr, 0);
  EXPECT_EQ(ReadWholeFile("out.bin"), "");
}

TEST(WriteFileDeathTest, FailuresNameTheFile) {
  TempDirectory dir;
  EXPECT_EXIT(WriteFile("no_such_dir/out.bin", "x", 1), ExitedWithCode(1),
              HasSubstr("Error in WriteFile. Can't create/open the file, file_name: no_such_dir/out.bin"));
  if (std::filesystem::exists("/dev/full")) {
    // Small data stays in the stream's buffer and fails when closing; data
    // larger than the buffer fails in the write itself.
    EXPECT_EXIT(WriteFile("/dev/full", "x", 1), ExitedWithCode(1),
                HasSubstr("Error in WriteFile. Can't close the file, file_name: /dev/full"));
    const std::string big(1 << 20, 'x');
    EXPECT_EXIT(WriteFile("/dev/full", big.data(), big.size()), ExitedWithCode(1),
                HasSubstr("Error in WriteFile. Can't write the file, file_name: /dev/full"));
  }
}

TEST(FatalErrorDeathTest, MessageAndNameRunTogether) {
  struct Case {
    const char* message;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"GetRandom min should be <= max", nullptr, "Velkor Engine: GetRandom min should be <= max\n"},
      {"s_texture", " not found", "Velkor Engine: s_texture not found\n"},
      {"Error in ReadFile. Can't open the file, file_name: ", "data/x.tga",
       "Velkor Engine: Error in ReadFile. Can't open the file, file_name: data/x.tga\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(FatalError(c.message, c.name), ExitedWithCode(1), HasSubstr(c.shown)) << c.message;
  }
  EXPECT_EXIT(Check(false, "Check failed: ", "why"), ExitedWithCode(1), HasSubstr("Check failed: why"));
}

TEST(FatalErrorDeathTest, SystemMessageIsAppended) {
  test::SetLastSystemErrorText("Access is denied.\r\n");
  EXPECT_EXIT(FatalErrorWithSystemMessage("SwapBuffers failed: "), ExitedWithCode(1),
              HasSubstr("SwapBuffers failed: Access is denied.\r\n"));
  test::SetLastSystemErrorText("");
  EXPECT_EXIT(FatalErrorWithSystemMessage("No details."), ExitedWithCode(1),
              HasSubstr("Velkor Engine: No details.\n"));
}

TEST(FatalError, CheckPassesQuietly) {
  Check(true, "never shown");
  EXPECT_TRUE(test::FatalMessages().empty());
}

}  // namespace
}  // namespace velkor
