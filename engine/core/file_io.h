// Whole-file reading and writing with one exact message per way of failing.
// A fatal message names the file and adds what the system said about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace velkor {

// Reads regular files only: a directory, a named pipe, a socket or a device
// fails like a file that cannot be opened. With is_bad_file_ok false every
// failure is fatal; with true every failure gives an empty vector silently.
// An empty file is not a failure.
std::vector<uint8_t> ReadFile(const char* file_name, bool is_bad_file_ok);

// A whole file in memory that was not zeroed before the file was read into
// it: for large files read once (the asset pack), where zeroing would cost as
// much as reading.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};
// ReadFile's steps and messages into FileBytes; a lenient failure gives none.
FileBytes ReadFileBytes(const char* file_name, bool is_bad_file_ok);
// ReadFile's steps after the open (seek to the end, size, seek back, read) on
// any stream, with its messages naming `file_name`: tests hand it a stream
// that fails where a real file seldom does. A lenient failure leaves the
// stream failed and gives an empty vector.
std::vector<uint8_t> ReadOpenedStream(std::istream& file, const char* file_name, bool is_bad_file_ok);
// Writes (truncating) the whole file; every failure is fatal.
void WriteFile(const char* file_name, const void* data, size_t size);

// The system's words for a C library error code (an errno value), e.g.
// "No such file or directory"; "" for 0.
std::string SystemErrorText(int error_code);
// Why `file_name` is not a regular file in the system's words ("Is a
// directory", "not a regular file but a named pipe", ...); "" for a regular
// file, a name that does not exist, and a name the system cannot look at
// (opening it then says why). Only regular files are read or logged to: a
// directory has no contents, and a named pipe, a socket or a device could
// block the program forever or never end.
std::string NotRegularFileReason(const char* file_name);
// Why ReadFile cannot open `file_name`, in the system's words ("" when it
// can): "No such file or directory", "Is a directory", ...
std::string FileOpenProblem(const char* file_name);
// The absolute folder that a relative file name lies in, from the working
// directory; "" for an absolute name or when it cannot be told.
std::string ResolvedFolder(const char* file_name);

}  // namespace velkor
