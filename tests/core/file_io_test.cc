/*
 * Pins down how file reading, file writing and fatal errors behave, above all when they fail, down
 * to the message text. The last argument of the read functions chooses the mode: on failure true
 * gives an empty result in silence, and false ends the process with exit code 1. Such endings are
 * checked in child processes through EXPECT_EXIT, so the test program itself lives on. Files are
 * made under bare names inside a TempDirectory, which has to exist before the first of them is
 * written.
 */
#include "engine/core/file_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ios>
#include <istream>
#include <streambuf>
#include <filesystem>
#include <string>

#include "engine/core/fatal.h"
#include "engine/core/log.h"
#include "support/test_host.h"

namespace velkor {
namespace {

using test::ReadWholeFile;
using test::TempDirectory;
using test::WriteWholeFile;
using testing::ExitedWithCode;
using testing::ContainsRegex;
using testing::HasSubstr;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReadFile, ReadsEveryByteInBothModes) {
  TempDirectory dir;
  // The explicit length keeps what follows the NUL, which a plain C string would lose. NUL, CR LF
  // and 0xff are bytes that a text-mode or sign-sensitive read could change.
  const std::string contents("a\0b\r\n\xff z", 7);
  WriteWholeFile("data.bin", contents);
  EXPECT_EQ(ReadFile("data.bin", false), Bytes(contents));
  EXPECT_EQ(ReadFile("data.bin", true), Bytes(contents));
}

// ReadFileBytes reads the same bytes into memory it does not zero first, and
// fails as ReadFile does: a lenient failure gives nothing, a strict one the
// same message.
TEST(ReadFile, BytesFormReadsTheSameAndFailsTheSame) {
  TempDirectory dir;
  const std::string contents("a\0b\r\n\xff z", 7);
  WriteWholeFile("data.bin", contents);
  WriteWholeFile("empty.bin", "");
  const FileBytes bytes = ReadFileBytes("data.bin", false);
  // Asserted, not expected: the next line reads size bytes from the buffer, so a wrong size must
  // end the test first.
  ASSERT_EQ(bytes.size, contents.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size), Bytes(contents));
  EXPECT_EQ(ReadFileBytes("empty.bin", false).size, 0u);
  const FileBytes missing = ReadFileBytes("missing.bin", true);
  EXPECT_EQ(missing.size, 0u);
  EXPECT_EQ(missing.data, nullptr);
  EXPECT_EXIT(ReadFileBytes("missing.bin", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: missing.bin: No such file or directory"));
}

TEST(ReadFile, EmptyFileIsNotAFailure) {
  TempDirectory dir;
  WriteWholeFile("empty.bin", "");
  // Strict mode has to return here; a fatal exit would take the whole test program with it.
  EXPECT_TRUE(ReadFile("empty.bin", false).empty());
  EXPECT_TRUE(ReadFile("empty.bin", true).empty());
}

// Lenient reads of bad files give an empty vector and log nothing.
TEST(ReadFile, LenientFailuresAreSilent) {
  TempDirectory dir;
  std::filesystem::create_directory("folder");
  // With the logger running, a stray message would land in log.txt; it is stopped before the file
  // is read back.
  StartLogger();
  EXPECT_TRUE(ReadFile("missing.tga", true).empty());
  EXPECT_TRUE(ReadFile("folder", true).empty());
  EXPECT_TRUE(ReadFile("", true).empty());
  StopLogger();
  EXPECT_EQ(ReadWholeFile("log.txt"), "");
  EXPECT_TRUE(test::FatalMessages().empty());
}

// A strict failure names the file, says what the system said and, for a
// relative name, the folder it was looked for in (the game started from the
// wrong folder is the usual case).
TEST(ReadFileDeathTest, StrictFailuresNameTheFileAndTheReason) {
  TempDirectory dir;
  // The folder exists, so the failure is about the file alone and the message can name the full
  // path of data.
  std::filesystem::create_directory("data");
  // Each death test runs in a fresh temporary folder of its own.
  EXPECT_EXIT(ReadFile("data/x.tga", false), ExitedWithCode(1),
              ContainsRegex("Error in ReadFile\\. Can't open the file, file_name: data/x\\.tga: No such file or "
                            "directory\\. Looked for it in the folder /.*/velkor_test_[0-9a-f]+/data\n"));
  // An absolute name already says where it was looked for, so the text ends right after the
  // system's reason.
  EXPECT_EXIT(ReadFile("/nonexistent_velkor_folder/none.bin", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: /nonexistent_velkor_folder/none.bin: "
                        "No such file or directory\n"));
}

// Only regular files are read. A directory, a named pipe (which would block
// the reader until a writer came), a socket and a device are refused at once
// in both modes.
TEST(ReadFileDeathTest, OnlyRegularFilesAreRead) {
  TempDirectory dir;
  std::filesystem::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The short relative name matters: sun_path holds only about a hundred bytes, and a full
  // temporary path could be longer.
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", "Is a directory"},
      {"pipe", "not a regular file but a named pipe"},
      {"socket", "not a regular file but a socket"},
      {"/dev/null", "not a regular file but a device"},
  };
  // The lenient child reports through its exit code: 0 for an empty result, 3 for data. A blocked
  // read dies by SIGALRM after 20 seconds, which is no exit with a code and so fails either
  // expectation.
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.name)) continue;
    // A read that blocks is ended by the alarm and fails the expectation.
    EXPECT_EXIT(
        {
          ::alarm(20);
          std::_Exit(ReadFile(c.name, true).empty() ? 0 : 3);
        },
        ExitedWithCode(0), "")
        << c.name;
    EXPECT_EXIT(
        {
          ::alarm(20);
          ReadFile(c.name, false);
        },
        ExitedWithCode(1),
        HasSubstr(std::string("Error in ReadFile. Can't open the file, file_name: ") + c.name + ": " + c.reason))
        << c.name;
  }
  ::close(listener);
}

TEST(ReadFileDeathTest, UnreadableFile) {
  // Permission bits do not stop root, so the strict read would return and its death test would
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDirectory dir;
  WriteWholeFile("secret.bin", "data");
  std::filesystem::permissions("secret.bin", std::filesystem::perms::none);
  EXPECT_TRUE(ReadFile("secret.bin", true).empty());
  EXPECT_EXIT(ReadFile("secret.bin", false), ExitedWithCode(1),
              HasSubstr("Error in ReadFile. Can't open the file, file_name: secret.bin: Permission denied"));
}

// A stream that fails at one step of reading a whole file, as a real file
// seldom does: it claims 64 bytes.
class FailingStream : public std::streambuf {
 public:
  // Each value breaks one step of the read; kNone leaves the stream whole.
  enum Fault { kNone, kSeekToEnd, kTell, kSeekToBegin, kShortRead, kReadError };
  explicit FailingStream(Fault fault) : fault_(fault) {}

 protected:
  // tellg arrives here as a seek by 0 from the current position, which is how kTell can be told
  // from the two real seeks. A result of -1 is the stream library's sign of failure.
  pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode) override {
    if (direction == std::ios::end) {
      if (fault_ == kSeekToEnd) return pos_type(off_type(-1));
      position_ = kSize + offset;
    } else if (direction == std::ios::cur) {
      if (fault_ == kTell) return pos_type(off_type(-1));
      position_ += offset;
    } else {
      if (fault_ == kSeekToBegin) return pos_type(off_type(-1));
      position_ = offset;
    }
    return pos_type(position_);
  }
  std::streamsize xsgetn(char* out, std::streamsize count) override {
    // istream::read catches this and sets badbit; it does not pass it on, as the stream's
    // exception mask is empty.
    if (fault_ == kReadError) throw std::ios::failure("the device went away");
    // A request for 64 bytes is given 32; istream::read then sets eofbit and failbit for the
    // shortfall.
    const std::streamsize given = fault_ == kShortRead ? count / 2 : count;
    std::memset(out, 'x', static_cast<size_t>(given));
    return given;
  }

 private:
  static constexpr off_type kSize = 64;
  Fault fault_;
  off_type position_ = 0;
};

TEST(ReadFileDeathTest, EachStepAfterTheOpenHasItsOwnText) {
  const struct {
    FailingStream::Fault fault;
    const char* text;
  } cases[] = {
      {FailingStream::kSeekToEnd, "Error in ReadFile. Can't seek to the end, file_name: "},
      {FailingStream::kTell, "Error in ReadFile. Can't determine file size via tellg, file_name: "},
      {FailingStream::kSeekToBegin, "Error in ReadFile. Can't seek to the beg, file_name: "},
      {FailingStream::kShortRead, "Error in ReadFile. Can't read the data, eofbit is set, file_name: "},
      {FailingStream::kReadError, "Error in ReadFile. Can't read the data, badbit is set, file_name: "},
  };
  for (const auto& c : cases) {
    FailingStream buffer(c.fault);
    std::istream stream(&buffer);
    EXPECT_EXIT(ReadOpenedStream(stream, "data/ruvar.bor", false), ExitedWithCode(1),
                HasSubstr(std::string(c.text) + "data/ruvar.bor\n"));
    // Leniently, the same failure is an empty result and no message.
    FailingStream lenient_buffer(c.fault);
    std::istream lenient(&lenient_buffer);
    EXPECT_TRUE(ReadOpenedStream(lenient, "data/ruvar.bor", true).empty()) << c.text;
    // tellg returns -1 without setting failbit, so in the kTell case the failed state has to come
    // from ReadOpenedStream itself.
    EXPECT_TRUE(lenient.fail()) << c.text;
  }
  // The control case: with no step broken the same stream delivers all 64 bytes, so the failures
  // above stem from the chosen step.
  FailingStream whole_buffer(FailingStream::kNone);
  std::istream whole(&whole_buffer);
  EXPECT_EQ(ReadOpenedStream(whole, "data/ruvar.bor", false), std::vector<uint8_t>(64, 'x'));
}

TEST(WriteFile, TruncatesALongerFile) {
  TempDirectory dir;
  WriteWholeFile("out.bin", "a much longer old content");
  WriteFile("out.bin", "new", 3);
  EXPECT_EQ(ReadWholeFile("out.bin"), "new");
  // A null pointer is accepted with length 0 and leaves an empty file, not the old contents.
  WriteFile("out.bin", nullptr, 0);
  EXPECT_EQ(ReadWholeFile("out.bin"), "");
}

TEST(WriteFileDeathTest, FailuresNameTheFile) {
  TempDirectory dir;
  EXPECT_EXIT(WriteFile("no_such_dir/out.bin", "x", 1), ExitedWithCode(1),
              HasSubstr("Error in WriteFile. Can't create/open the file, file_name: no_such_dir/out.bin: "
                        "No such file or directory"));
  // On this Linux device every write fails for lack of space; systems without it skip the part.
  if (std::filesystem::exists("/dev/full")) {
    // Small data stays in the stream's buffer and fails when closing; data
    // larger than the buffer fails in the write itself.
    EXPECT_EXIT(WriteFile("/dev/full", "x", 1), ExitedWithCode(1),
                HasSubstr("Error in WriteFile. Can't close the file, file_name: /dev/full: No space left on device"));
    const std::string big(1 << 20, 'x');
    EXPECT_EXIT(WriteFile("/dev/full", big.data(), big.size()), ExitedWithCode(1),
                HasSubstr("Error in WriteFile. Can't write the file, file_name: /dev/full: No space left on device"));
  }
}

TEST(FatalErrorDeathTest, MessageAndNameRunTogether) {
  struct Case {
    const char* message;
    const char* name;
    const char* shown;
  };
  // No separator is added between message and name: the second case brings its own space, and a
  // null name adds nothing.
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
  // Without a system text the message must still close with its line break.
  test::SetLastSystemErrorText("");
  EXPECT_EXIT(FatalErrorWithSystemMessage("No details."), ExitedWithCode(1),
              HasSubstr("Velkor Engine: No details.\n"));
}

TEST(FatalError, CheckPassesQuietly) {
  // Not a death test: Check has to return, and no fatal message may be recorded.
  Check(true, "never shown");
  EXPECT_TRUE(test::FatalMessages().empty());
}

}  // namespace
}  // namespace velkor
