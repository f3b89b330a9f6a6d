// The logger thread and the lines handed to it.
#include "engine/core/log.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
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

// Lines travel in blocks that circulate through a pool: a thread packs its
// lines one after another into the block it holds and pushes each, and takes
// a new block only when the next line does not fit, so the pool's shared
// counters are touched once a block rather than once a line, and a line costs
// its own bytes and a small header, no more. The logger thread gives a block
// back when it has written all its lines. A line longer than a whole block
// gets a record of its own, freed once written.
constexpr size_t kBlockBytes = 4096;
constexpr uint32_t kPooledBlocks = 512;

struct LineBlock;

// The header of one line; its bytes follow it.
struct alignas(16) LineRecord {
  const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
  size_t Size() const { return size_; }

  LineBlock* block_ = nullptr;  // null for a record of its own and the quit marker
  size_t size_ = 0;
};

constexpr size_t RecordBytes(size_t text_size) {
  return (sizeof(LineRecord) + text_size + alignof(LineRecord) - 1) & ~(alignof(LineRecord) - 1);
}

// A record of its own, for the quit marker and the longest lines.
LineRecord* NewLoneRecord(const char* text, size_t size) {
  auto* line = new (::operator new(RecordBytes(size), std::align_val_t{alignof(LineRecord)})) LineRecord;
  line->size_ = size;
  std::memcpy(line + 1, text, size);
  return line;
}

void DeleteLoneRecord(LineRecord* line) { ::operator delete(line, std::align_val_t{alignof(LineRecord)}); }

struct LineBlock {
  // While a thread fills the block this holds kFilling plus the lines written
  // so far (the logger counts each one down); the thread subtracts kFilling
  // less the lines it placed when it lets the block go, so it reaches zero
  // when the last line is written, on whichever side comes last.
  static constexpr int kFilling = 1 << 30;
  std::atomic<int> outstanding{0};
  alignas(LineRecord) unsigned char bytes[kBlockBytes];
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

// The block this thread packs its lines into.
struct HeldBlock {
  LineBlock* block = nullptr;
  size_t used = 0;  // bytes of the block taken by lines
  int lines = 0;    // lines placed in it

  // Lets the block go; true when its lines were all written already, so that
  // it is this thread's alone again.
  bool Release() {
    const int rest = LineBlock::kFilling - lines;
    return block->outstanding.fetch_sub(rest) == rest;
  }

  void Open(LineBlock* fresh) {
    block = fresh;
    block->outstanding.store(LineBlock::kFilling, std::memory_order_relaxed);
    used = 0;
    lines = 0;
  }

  // A thread that ends lets its block go; whoever sees the last line done
  // (the logger or this thread) frees it.
  ~HeldBlock() {
    if (block && Release()) delete block;
  }
};
thread_local HeldBlock g_held_block;

// The record for a line of `size` bytes, its text copied in.
LineRecord* PlaceLine(const char* text, size_t size) {
  const size_t bytes = RecordBytes(size);
  if (bytes > kBlockBytes) return NewLoneRecord(text, size);
  HeldBlock& held = g_held_block;
  if (!held.block || held.used + bytes > kBlockBytes) {
    if (held.block && held.Release()) {
      held.Open(held.block);  // every line written: fill it again
    } else {
      LineBlock* fresh = Logger().blocks_.Take();
      held.Open(fresh ? fresh : new LineBlock);
    }
  }
  auto* line = new (held.block->bytes + held.used) LineRecord;
  line->block_ = held.block;
  line->size_ = size;
  std::memcpy(line + 1, text, size);
  held.used += bytes;
  ++held.lines;
  return line;
}

// One line to the queue, or to this thread's capture.
void Emit(const char* text, size_t size) {
  if (!g_enabled.load(std::memory_order_relaxed)) return;
  if (g_captured_lines) {
    g_captured_lines->emplace_back(text, size);
    return;
  }
  Enqueue(PlaceLine(text, size));
}

// Logger thread only, after writing the line.
void LineDone(LoggerState& logger, LineRecord* line) {
  LineBlock* block = line->block_;
  if (!block) {
    DeleteLoneRecord(line);
    return;
  }
  if (block->outstanding.fetch_sub(1) == 1) logger.blocks_.GiveBack(block);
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
  LineRecord* quit_item = NewLoneRecord("g_quit_item", 11);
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
      DeleteLoneRecord(line);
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
