// The logger: any thread hands over a line without blocking on file output;
// one logger thread appends the lines to log.txt (CR LF after each).
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {

void StartLogger();
void StopLogger();
// Queues one line; dropped while the logger is not running.
void Log(const char* text);

// Work spread over helper threads keeps the log's order with these: the lines
// that the calling thread logs between BeginLogCapture and EndLogCapture are
// handed back instead of queued, for the caller to log in order later. A
// fatal error on a capturing thread queues them before its own message.
void BeginLogCapture();
std::vector<std::string> EndLogCapture();

// The deleter of a LogStream: queues the stream's text as one line, then
// destroys the stream.
void LogAndDelete(std::ostringstream* stream);
void LoggerThreadFunction();

struct LogStreamDeleter {
  void operator()(std::ostringstream* stream) const { LogAndDelete(stream); }
};
using LogStreamPtr = std::unique_ptr<std::ostringstream, LogStreamDeleter>;

// A stream whose text becomes one log line when the owner is released:
//   *LogStream() << "Error in LoadTga, tga.bpp: " << bpp << " is unsupported.";
LogStreamPtr LogStream();

}  // namespace velkor
