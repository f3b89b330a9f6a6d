// The logger thread and the lines handed to it.
#include "engine/core/log.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"
#include "engine/core/mpsc_queue.h"
#include "engine/core/record_pool.h"

namespace velkor {
namespace {

constexpr const char* kLogFileName = "log.txt";

// Lines travel in blocks that circulate through a pool: a thread fills the
// lines of the block it holds one by one and pushes each, and takes a new
// block only once per kLinesPerBlock lines, so the pool's shared counters are
// touched once a block rather than once a line. The logger thread gives a
// block back when it has written all its lines. A line of ordinary length is
// kept inside its record, so a block, even a new one, is one allocation for
// all its lines.
constexpr int kLinesPerBlock = 32;
constexpr uint32_t kPooledBlocks = 512;
constexpr size_t kInlineLineBytes = 128;

struct LineBlock;

struct LineRecord {
  // Longer lines than the record holds go to long_text; when the block comes
  // back that buffer is let go, so pooled blocks hold a bounded amount.
  void Assign(const char* text, size_t size) {
    size_ = size;
    if (size <= kInlineLineBytes) {
      std::memcpy(inline_text_, text, size);
    } else {
      long_text_.assign(text, size);
    }
  }
  const char* Data() const { return size_ <= kInlineLineBytes ? inline_text_ : long_text_.data(); }
  size_t Size() const { return size_; }
  void ReleaseLongText() { std::string().swap(long_text_); }

  LineBlock* block_ = nullptr;  // null for the quit marker
  size_t size_ = 0;
  char inline_text_[kInlineLineBytes];
  std::string long_text_;
};

struct LineBlock {
  LineRecord lines[kLinesPerBlock];
  // Lines not written yet, counting those its thread has still to fill: the
  // block is free again when this reaches zero.
  std::atomic<int> outstanding{0};
};

struct LoggerState {
  MpscQueue<LineRecord> queue_;
  RecordPool<LineBlock> blocks_{kPooledBlocks};
  std::atomic<bool> waiting_{false};
  std::mutex sleep_mutex_;
  std::condition_variable wake_;
  std::mutex start_stop_mutex_;
  std::thread thread_;
};

// Created on first use and never destroyed: threads may still log while the
// process exits.
LoggerState& Logger() {
  static LoggerState* state = new LoggerState;
  return *state;
}

std::atomic<bool> g_enabled{false};
// The quit marker, recognised by its address; null while the logger is stopped.
std::atomic<LineRecord*> g_quit_item{nullptr};
thread_local bool g_on_logger_thread = false;
// The lines kept by BeginLogCapture on this thread; null when not capturing.
thread_local std::vector<std::string>* g_captured_lines = nullptr;

void WakeLogger(LoggerState& logger) {
  // The logger tests the queue under the sleep mutex before it waits, so
  // notifying under the same mutex cannot fall between its test and its wait.
  // The push's claim and this load are sequentially consistent, as are the
  // logger's setting of the flag and its look at the claims (WaitForLine):
  // one of the two sides sees the other, so no wake-up is lost and no fence
  // is needed here.
  if (logger.waiting_.load()) {
    std::lock_guard<std::mutex> lock(logger.sleep_mutex_);
    logger.wake_.notify_one();
  }
}

void Enqueue(LineRecord* line) {
  LoggerState& logger = Logger();
  logger.queue_.Push(line);
  WakeLogger(logger);
}

// Takes the next line, sleeping while there is none. It sleeps only when no
// push has claimed a slot it has not taken: a push whose claim it missed sees
// the waiting flag and wakes it (WakeLogger). A push claimed but not stored
// yet is stored right after its claim, so the logger yields until it lands.
LineRecord* WaitForLine(LoggerState& logger) {
  LineRecord* line = nullptr;
  logger.waiting_.store(true);
  {
    std::unique_lock<std::mutex> lock(logger.sleep_mutex_);
    while (!logger.queue_.Pop(&line)) {
      if (logger.queue_.HasClaimsLeft()) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
      } else {
        logger.wake_.wait(lock);
      }
    }
  }
  logger.waiting_.store(false);
  return line;
}

// The block this thread fills its lines into, and the next line to fill.
struct HeldBlock {
  LineBlock* block = nullptr;
  int next_line = 0;

  // A thread that ends gives up the lines it did not fill; whoever sees the
  // last line done (the logger or this thread) frees the block.
  ~HeldBlock() {
    if (!block) return;
    const int unfilled = kLinesPerBlock - next_line;
    if (block->outstanding.fetch_sub(unfilled) == unfilled) delete block;
  }
};
thread_local HeldBlock g_held_block;

LineRecord* NextLineRecord() {
  HeldBlock& held = g_held_block;
  if (!held.block) {
    held.block = Logger().blocks_.Take();
    if (!held.block) held.block = new LineBlock;
    held.block->outstanding.store(kLinesPerBlock, std::memory_order_relaxed);
    held.next_line = 0;
  }
  LineRecord* line = &held.block->lines[held.next_line];
  line->block_ = held.block;
  if (++held.next_line == kLinesPerBlock) held.block = nullptr;
  return line;
}

// One line to the queue, or to this thread's capture.
void Emit(const char* text, size_t size) {
  if (!g_enabled.load(std::memory_order_relaxed)) return;
  if (g_captured_lines) {
    g_captured_lines->emplace_back(text, size);
    return;
  }
  LineRecord* line = NextLineRecord();
  line->Assign(text, size);
  Enqueue(line);
}

// Logger thread only, after writing the line.
void LineDone(LoggerState& logger, LineRecord* line) {
  LineBlock* block = line->block_;
  if (block->outstanding.fetch_sub(1) != 1) return;
  for (LineRecord& kept : block->lines) kept.ReleaseLongText();
  logger.blocks_.GiveBack(block);
}

// Opening a named pipe to write waits for a reader, for ever if none comes;
// a device or a socket is no log. So log.txt must be a regular file or not
// exist yet. In the browser the page itself makes log.txt a device that
// keeps the lines, and nothing else can put one there.
void RefuseALogThatIsNotARegularFile() {
#ifndef __EMSCRIPTEN__
  const std::string reason = NotRegularFileReason(kLogFileName);
  if (reason.empty()) return;
  const std::string folder = ResolvedFolder(kLogFileName);
  FatalError("Error in LoggerThreadFunction. Can't create/open the file, file_name: ",
             (std::string(kLogFileName) + ": " + reason + ". The log is kept in the folder the program is started from" +
              (folder.empty() ? "" : " (" + folder + ")") +
              " in a regular file: remove or rename what is called log.txt there, or start the program from another "
              "folder.")
                 .c_str());
#endif
}

}  // namespace

void Log(const char* text) { Emit(text, std::strlen(text)); }

void LogAndDelete(std::ostringstream* stream) {
  if (!stream) FatalError("Unexpected nullptr in LogAndDelete call");
  const std::string text = stream->str();
  Emit(text.data(), text.size());
  delete stream;
}

void BeginLogCapture() {
  if (!g_captured_lines) g_captured_lines = new std::vector<std::string>;
}

std::vector<std::string> EndLogCapture() {
  std::vector<std::string> lines;
  if (g_captured_lines) {
    lines.swap(*g_captured_lines);
    delete g_captured_lines;
    g_captured_lines = nullptr;
  }
  return lines;
}

LogStreamPtr LogStream() { return LogStreamPtr(new std::ostringstream); }

void StartLogger() {
  LoggerState& logger = Logger();
  std::unique_lock<std::mutex> lock(logger.start_stop_mutex_);
  if (g_quit_item.load()) {
    // The fatal path stops the logger, which takes this mutex.
    lock.unlock();
    FatalError("StartLogger called with g_quit_item already initialized");
  }
  g_enabled.store(true);
  LineRecord* quit_item = new LineRecord;
  quit_item->Assign("g_quit_item", 11);
  g_quit_item.store(quit_item);
  logger.thread_ = std::thread(LoggerThreadFunction);
}

void StopLogger() {
  LoggerState& logger = Logger();
  if (g_on_logger_thread) {
    // A fatal error on the logger thread itself: it cannot wait for itself,
    // and a StopLogger on another thread may hold the mutex while joining it.
    // Nothing more will be written; drop what others log from now on.
    g_enabled.store(false);
    return;
  }
  std::lock_guard<std::mutex> lock(logger.start_stop_mutex_);
  LineRecord* quit_item = g_quit_item.load();
  if (!quit_item) return;
  g_enabled.store(false);
  Enqueue(quit_item);
  logger.thread_.join();
  logger.thread_ = std::thread();
  g_quit_item.store(nullptr);
}

void LoggerThreadFunction() {
  g_on_logger_thread = true;
  LoggerState& logger = Logger();

  static char buffer[1 << 16];
  std::ofstream file;
  file.rdbuf()->pubsetbuf(buffer, sizeof(buffer));
  // The system's code for the log file's first failure, taken right after the
  // operation that failed: later calls (waiting included) may change errno.
  int failure_code = 0;
  auto watch = [&](auto&& operation) {
    errno = 0;
    operation();
    if (file.fail() && failure_code == 0) failure_code = errno;
  };
  auto fatal = [&](const char* text, const std::string& advice = {}) {
    std::string name = kLogFileName;
    if (failure_code != 0) name += ": " + SystemErrorText(failure_code);
    FatalError(text, (name + advice).c_str());
  };

  RefuseALogThatIsNotARegularFile();
  watch([&] { file.open(kLogFileName, std::ios::out | std::ios::app | std::ios::binary); });
  if (!file.is_open() || file.fail()) {
    // Nothing can be logged, so the program stops here; say where it tried.
    const std::string folder = ResolvedFolder(kLogFileName);
    fatal("Error in LoggerThreadFunction. Can't create/open the file, file_name: ",
          ". The log is kept in the folder the program is started from" + (folder.empty() ? "" : " (" + folder + ")") +
              ", and the program stops when it can't write there: start it from a folder you can write to.");
  }

  bool unflushed = false;
  for (;;) {
    LineRecord* line = nullptr;
    if (!logger.queue_.Pop(&line)) {
      // The queue ran dry: write out what we have before waiting for more.
      if (unflushed) {
        watch([&] { file.flush(); });
        unflushed = false;
      }
      if (!logger.queue_.Pop(&line)) line = WaitForLine(logger);
    }

    if (line == g_quit_item.load()) {
      if (unflushed) watch([&] { file.flush(); });
      // A flush that failed here would otherwise go unnoticed.
      if (file.bad()) fatal("Error in LoggerThreadFunction. Can't write the file, file_name: ");
      watch([&] { file.close(); });
      if (file.fail()) fatal("Error in LoggerThreadFunction. Can't close the file, file_name: ");
      delete line;
      return;
    }

    watch([&] { file.write(line->Data(), static_cast<std::streamsize>(line->Size())); });
    if (file.bad()) fatal("Error in LoggerThreadFunction. Can't write the file, file_name: ");
    watch([&] { file.write("\r\n", 2); });
    if (file.bad()) fatal("Error in LoggerThreadFunction. Can't write the file, file_name: ");
    LineDone(logger, line);
    unflushed = true;
  }
}

}  // namespace velkor
