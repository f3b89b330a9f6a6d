#include "engine/core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/fatal.h"
#include "stress.h"
#include "support/test_host.h"

namespace velkor {
namespace {

using test::ReadWholeFile;
using test::TempDirectory;
using testing::HasSubstr;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Busy-waits a little without a system call.
void Spin(int iterations) {
  static std::atomic<int> sink;
  for (int i = 0; i < iterations; ++i) sink.store(i, std::memory_order_relaxed);
}

TEST(Logger, WritesLinesWithCrLfAndDropsOutsideARun) {
  TempDirectory dir;
  Log("before start");
  StartLogger();
  Log("first");
  *LogStream() << "Error in LoadTga, tga.bpp: " << 24 << " is unsupported.";
  Log("");
  Log("bytes \x01\xff\n kept");
  StopLogger();
  Log("after stop");
  *LogStream() << "after stop";
  StopLogger();  // a second stop does nothing
  EXPECT_EQ(ReadWholeFile("log.txt"),
            "first\r\nError in LoadTga, tga.bpp: 24 is unsupported.\r\n\r\nbytes \x01\xff\n kept\r\n");
}

TEST(Logger, SecondRunAppends) {
  TempDirectory dir;
  StartLogger();
  Log("run one");
  StopLogger();
  StartLogger();
  Log("");
  Log("run two");
  StopLogger();
  EXPECT_EQ(ReadWholeFile("log.txt"), "run one\r\n\r\nrun two\r\n");
}

// Line storage is reused from run to run and line to line: a short line
// written where a long one was, lengths on both sides of what a record holds
// itself, and threads that end with part of their lines' storage unused.
TEST(Logger, EveryLengthByteForByteWhileStorageIsReused) {
  TempDirectory dir;
  const size_t lengths[] = {0, 1, 80, 127, 128, 129, 300, 5000, 2};
  std::string expected;
  for (int run = 0; run < 3; ++run) {
    StartLogger();
    for (int i = 0; i < 200; ++i) {
      const size_t length = lengths[(i + run) % std::size(lengths)];
      std::string text(length, static_cast<char>('a' + (i + run) % 26));
      if (length > 1) text[length / 2] = '\0';  // kept: a stream's text may hold one
      if (length > 0) text.back() = '\xff';
      *LogStream() << text;
      expected += text + "\r\n";
    }
    // Threads ending part-way through their lines' storage.
    for (int t = 0; t < 40; ++t) {
      const std::string text = "run " + std::to_string(run) + " thread " + std::to_string(t);
      std::thread([&] {
        for (int i = 0; i <= t % 5; ++i) Log(text.c_str());
      }).join();
      for (int i = 0; i <= t % 5; ++i) expected += text + "\r\n";
    }
    StopLogger();
  }
  EXPECT_TRUE(ReadWholeFile("log.txt") == expected) << "log.txt differs from the lines logged";
}

// Every line from every thread arrives whole, once, in its thread's order.
TEST(Logger, ManyThreadsEveryLineWholeOnceInOrder) {
  TempDirectory dir;
  constexpr int kThreads = 4;
  const int per_thread = test::StressCount(100000);
  // 80-byte lines: long enough that torn writes would show.
  const std::string padding(60, '.');

  StartLogger();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      char text[128];
      for (int i = 0; i < per_thread; ++i) {
        std::snprintf(text, sizeof(text), "t%d %07d %s", t, i, padding.c_str());
        Log(text);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  StopLogger();

  const std::vector<std::string> lines = SplitLines(ReadWholeFile("log.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * per_thread));
  std::vector<int> next(kThreads, 0);
  int bad_lines = 0, out_of_order = 0;
  for (const std::string& line : lines) {
    int t = -1, i = -1, consumed = 0;
    if (std::sscanf(line.c_str(), "t%d %d %n", &t, &i, &consumed) != 2 || t < 0 || t >= kThreads ||
        line.compare(consumed, std::string::npos, padding) != 0) {
      ++bad_lines;
      continue;
    }
    if (i != next[t]) ++out_of_order;
    next[t] = i + 1;
  }
  EXPECT_EQ(bad_lines, 0);
  EXPECT_EQ(out_of_order, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], per_thread);
}

// Each line is logged right as the logger has drained the previous one and is
// flushing or going to sleep. A lost wake-up leaves the line unwritten and the
// wait below times out.
TEST(Logger, NeverSleepsWithALineQueued) {
  TempDirectory dir;
  const int rounds = test::StressCount(3000);
  StartLogger();
  uintmax_t expected_size = 0;
  int lost = 0;
  for (int round = 0; round < rounds && lost == 0; ++round) {
    // A varying head start for the logger, from none to a few microseconds.
    Spin((round % 7) * 200);
    Log("x");
    expected_size += 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::filesystem::file_size("log.txt", error) != expected_size) {
      if (std::chrono::steady_clock::now() > deadline) {
        ++lost;
        break;
      }
      std::this_thread::yield();
    }
  }
  EXPECT_EQ(lost, 0);
  StopLogger();
}

// The quit marker must wake a sleeping logger too, or StopLogger hangs.
TEST(Logger, StopWakesASleepingLoggerEveryTime) {
  TempDirectory dir;
  const int runs = test::StressCount(300);
  for (int run = 0; run < runs; ++run) {
    StartLogger();
    if (run % 2) Log("line");
    Spin((run % 5) * 500);
    StopLogger();
  }
  EXPECT_EQ(ReadWholeFile("log.txt").size(), static_cast<size_t>(runs / 2 * 6));
}

// Lines captured on a helper thread are handed back, not written; logged
// afterwards they land in the order the caller chooses. A fatal error on a
// capturing thread writes what it had captured before its own message.
TEST(Logger, CapturedLinesComeBackInsteadOfGoingToTheFile) {
  TempDirectory dir;
  StartLogger();
  std::vector<std::string> captured;
  std::thread helper([&captured] {
    BeginLogCapture();
    Log("second");
    *LogStream() << "third " << 3;
    captured = EndLogCapture();
    Log("after the capture");
  });
  helper.join();
  Log("first");
  for (const std::string& line : captured) Log(line.c_str());
  StopLogger();
  EXPECT_EQ(ReadWholeFile("log.txt"), "after the capture\r\nfirst\r\nsecond\r\nthird 3\r\n");
  EXPECT_TRUE(EndLogCapture().empty());
}

TEST(LoggerDeathTest, FatalErrorWritesTheCapturedLinesFirst) {
  TempDirectory dir;
  // The dying child runs the test again from the start: it writes its log in
  // the parent's folder, passed down through the environment.
  setenv("VELKOR_TEST_CAPTURE_DIR", dir.path().c_str(), 0);
  EXPECT_EXIT(
      {
        std::filesystem::current_path(std::getenv("VELKOR_TEST_CAPTURE_DIR"));
        StartLogger();
        BeginLogCapture();
        Log("kept back");
        FatalError("Error in test, file_name: ", "x.wav");
      },
      testing::ExitedWithCode(1), HasSubstr("x.wav"));
  unsetenv("VELKOR_TEST_CAPTURE_DIR");
  EXPECT_EQ(ReadWholeFile("log.txt"), "kept back\r\nError in test, file_name: x.wav\r\n");
}

TEST(LoggerDeathTest, StartingTwiceIsFatal) {
  TempDirectory dir;
  EXPECT_EXIT(
      {
        StartLogger();
        StartLogger();
      },
      testing::ExitedWithCode(1), HasSubstr("StartLogger called with g_quit_item already initialized"));
}

TEST(LoggerDeathTest, NullStreamIsFatal) {
  EXPECT_EXIT(LogAndDelete(nullptr), testing::ExitedWithCode(1),
              HasSubstr("Unexpected nullptr in LogAndDelete call"));
}

// The logger thread fails to open log.txt while the main thread is stopping
// the logger and waiting for it: the fatal path on the logger thread must
// neither wait for itself nor for the main thread. The message gives the
// system's reason, the folder, and what to do. Only a regular file is a log:
// a named pipe used to keep the logger waiting in its open for ever (and
// StopLogger with it); a device or a socket is no log either. Each is refused
// at once with what it is; a child still alive after 20 s is ended by the
// alarm and fails the test.
TEST(LoggerDeathTest, ALogThatCannotBeOpenedIsRefusedWithTheReason) {
  const char* const kStopsAdvice = ", and the program stops when it can't write there";
  const char* const kRegularFileAdvice = " in a regular file: remove or rename what is called log\\.txt there";
  struct Case {
    const char* name;
    void (*prepare)();
    const char* reason;
    const char* advice;
  };
  const Case cases[] = {
      {"a link into a missing folder", [] { std::filesystem::create_symlink("missing/log.txt", "log.txt"); },
       "No such file or directory", kStopsAdvice},
      {"a read-only folder",
       [] {
         namespace fs = std::filesystem;
         fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         // Root writes anywhere: become nobody for the rest of this child.
         if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
           std::_Exit(3);
         }
       },
       "Permission denied", kStopsAdvice},
      {"a directory", [] { std::filesystem::create_directory("log.txt"); }, "Is a directory", kRegularFileAdvice},
      {"a named pipe", [] { ASSERT_EQ(::mkfifo("log.txt", 0600), 0); }, "not a regular file but a named pipe",
       kRegularFileAdvice},
      {"a link to a device", [] { std::filesystem::create_symlink("/dev/null", "log.txt"); },
       "not a regular file but a device", kRegularFileAdvice},
      {"a socket",
       [] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "log.txt");
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
       },
       "not a regular file but a socket", kRegularFileAdvice},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    EXPECT_EXIT(
        {
          c.prepare();
          ::alarm(20);
          StartLogger();
          Log("never written");
          StopLogger();
          std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        testing::ExitedWithCode(1),
        testing::ContainsRegex(std::string("Error in LoggerThreadFunction\\. Can't create/open the file, file_name: "
                                           "log\\.txt: ") +
                               c.reason +
                               "\\. The log is kept in the folder the program is started from "
                               "\\(/.*velkor_test_[0-9a-f]+\\)" +
                               c.advice))
        << c.name;
  }
}

// A file that cannot grow (here: it has reached the process's file size
// limit, which leaves room for the test's own capture of stderr): the flush
// when the queue runs dry fails, and the logger says so rather than closing
// the file as if all were written.
TEST(LoggerDeathTest, WriteFailureIsFatal) {
  TempDirectory dir;
  constexpr rlim_t kLimit = 1 << 20;
  std::ofstream("log.txt").close();
  std::filesystem::resize_file("log.txt", kLimit);
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit no_growth = {};
        no_growth.rlim_cur = no_growth.rlim_max = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &no_growth);
        StartLogger();
        Log("lost");
        StopLogger();
        std::this_thread::sleep_for(std::chrono::seconds(30));
      },
      testing::ExitedWithCode(1),
      HasSubstr("Error in LoggerThreadFunction. Can't write the file, file_name: log.txt: File too large"));
}

// A fatal error logs its text, stops the logger (so log.txt is complete) and
// exits with 1. The child runs in a directory the parent can read afterwards.
TEST(LoggerDeathTest, FatalErrorLeavesTheMessageInTheLog) {
  const std::filesystem::path dir = std::filesystem::current_path() / "fatal_error_log";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir);
        StartLogger();
        Log("Starting the engine.");
        FatalError("s_texture", " not found");
      },
      testing::ExitedWithCode(1), HasSubstr("s_texture not found"));
  EXPECT_EQ(ReadWholeFile(dir / "log.txt"), "Starting the engine.\r\ns_texture not found\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velkor
