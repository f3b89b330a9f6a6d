// Whole-file reading and writing, each failure with its own message and reason.
#include "engine/core/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ios>
#include <string>
#include <system_error>

#include "engine/core/fatal.h"

namespace velkor {
namespace {

// ": <reason>" for the error code the failed operation left, or "".
std::string ReasonSuffix(int error_code) {
  const std::string text = SystemErrorText(error_code);
  return text.empty() ? text : ": " + text;
}

// The two kinds of buffer a file is read into: a vector, zeroed first, and
// FileBytes, not.
template <class Bytes>
Bytes SizedBytes(size_t size);
template <>
std::vector<uint8_t> SizedBytes(size_t size) {
  return std::vector<uint8_t>(size);
}
template <>
FileBytes SizedBytes(size_t size) {
  // Plain new[] leaves the bytes uninitialised, while std::make_unique<uint8_t[]>(size) would zero
  // them first. The unique_ptr owns the array and frees it with delete[].
  return {std::unique_ptr<uint8_t[]>(new uint8_t[size]), size};
}
// These overloads let ReadStream fill either kind of buffer with the same code.
uint8_t* BytesData(std::vector<uint8_t>& bytes) { return bytes.data(); }
uint8_t* BytesData(FileBytes& bytes) { return bytes.data.get(); }

template <class Bytes>
Bytes ReadStream(std::istream& file, const char* file_name, bool is_bad_file_ok);
template <class Bytes>
Bytes ReadWholeFile(const char* file_name, bool is_bad_file_ok);

}  // namespace

std::string SystemErrorText(int error_code) {
  // Without this, code 0 would yield the library's text for success, and ReasonSuffix would append
  // it to a failure message.
  if (error_code == 0) return {};
  return std::generic_category().message(error_code);
}

std::string NotRegularFileReason(const char* file_name) {
  namespace fs = std::filesystem;
  std::error_code error;
  // status follows symbolic links, so a link is judged by its target. The error_code overload
  // reports failure through error instead of throwing.
  const fs::file_status status = fs::status(fs::path(file_name), error);
  if (error) return {};
  switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
      return {};
    case fs::file_type::directory:
      return SystemErrorText(EISDIR);
    case fs::file_type::fifo:
      return "not a regular file but a named pipe";
    case fs::file_type::socket:
      return "not a regular file but a socket";
    case fs::file_type::character:
    case fs::file_type::block:
      return "not a regular file but a device";
    default:
      return "not a regular file";
  }
}

std::string FileOpenProblem(const char* file_name) {
  // The type is checked before the open because opening a named pipe can block, and some systems
  // let a directory be opened for reading.
  const std::string not_regular = NotRegularFileReason(file_name);
  if (!not_regular.empty()) return not_regular;
  errno = 0;
  std::ifstream file(file_name, std::ios::in | std::ios::binary);
  if (file.is_open() && !file.fail()) return {};
  const std::string reason = SystemErrorText(errno);
  // An empty result means the file can be opened, so a failure that left errno at 0 still needs
  // some text.
  return reason.empty() ? "it can't be opened" : reason;
}

std::string ResolvedFolder(const char* file_name) {
  namespace fs = std::filesystem;
  const fs::path path(file_name);
  if (path.is_absolute()) return {};
  std::error_code error;
  // The name is joined to the working directory without needing the file to exist: "data/a.bin"
  // under /game becomes /game/data/a.bin, whose parent is /game/data.
  const fs::path absolute = fs::absolute(path, error);
  if (error) return {};
  // u8string gives UTF-8 whatever the platform's native path encoding. Its characters are char8_t,
  // hence the copy into a plain string.
  const std::u8string folder = absolute.parent_path().u8string();
  return std::string(folder.begin(), folder.end());
}

std::vector<uint8_t> ReadOpenedStream(std::istream& file, const char* file_name, bool is_bad_file_ok) {
  return ReadStream<std::vector<uint8_t>>(file, file_name, is_bad_file_ok);
}

std::vector<uint8_t> ReadFile(const char* file_name, bool is_bad_file_ok) {
  return ReadWholeFile<std::vector<uint8_t>>(file_name, is_bad_file_ok);
}

FileBytes ReadFileBytes(const char* file_name, bool is_bad_file_ok) {
  return ReadWholeFile<FileBytes>(file_name, is_bad_file_ok);
}

namespace {

template <class Bytes>
Bytes ReadStream(std::istream& file, const char* file_name, bool is_bad_file_ok) {
  // The text, the file name and what the system said about it.
  auto fail = [&](const char* text, const std::string& detail) {
    if (!is_bad_file_ok) FatalError(text, (file_name + detail).c_str());
    // An empty file and a lenient failure both return empty bytes. The failbit is what lets
    // ReadWholeFile tell them apart.
    file.setstate(std::ios::failbit);
    return Bytes();
  };
  // errno is cleared before each step, so a code found after it is its own.
  auto step_failed = [&]() { return ReasonSuffix(errno); };

  errno = 0;
  file.seekg(0, std::ios::end);
  if (file.fail()) return fail("Error in ReadFile. Can't seek to the end, file_name: ", step_failed());

  errno = 0;
  // The position at the end is the size in bytes, and tellg reports failure as -1.
  const std::streamoff size = file.tellg();
  if (size == -1) return fail("Error in ReadFile. Can't determine file size via tellg, file_name: ", step_failed());

  errno = 0;
  file.seekg(0, std::ios::beg);
  if (file.fail()) return fail("Error in ReadFile. Can't seek to the beg, file_name: ", step_failed());

  Bytes data;
  // An empty file skips the read and returns empty bytes with the stream still good.
  if (size > 0) {
    data = SizedBytes<Bytes>(static_cast<size_t>(size));
    errno = 0;
    file.read(reinterpret_cast<char*>(BytesData(data)), size);
    // Reading exactly size bytes leaves the stream good. If the file shrank from 10 bytes to 7
    // after it was measured, the read sets eofbit and failbit and ends up here.
    if (!file.good()) {
      if (is_bad_file_ok) return fail("", "");
      const std::string name = file_name + step_failed();
      // fail() is also true for badbit, so a stream with both eofbit and badbit gets the eofbit
      // message.
      if (file.eof() && file.fail()) {
        FatalError("Error in ReadFile. Can't read the data, eofbit is set, file_name: ", name.c_str());
      }
      if (file.bad()) {
        FatalError("Error in ReadFile. Can't read the data, badbit is set, file_name: ", name.c_str());
      }
      FatalError("Error in ReadFile. Can't read the data, non-goodbit, file_name: ", name.c_str());
    }
  }
  return data;
}

template <class Bytes>
Bytes ReadWholeFile(const char* file_name, bool is_bad_file_ok) {
  const char* open_failure = "Error in ReadFile. Can't open the file, file_name: ";
  auto fail_to_open = [&](const std::string& detail) {
    if (!is_bad_file_ok) FatalError(open_failure, (file_name + detail).c_str());
    return Bytes();
  };
  const std::string not_regular = NotRegularFileReason(file_name);
  if (!not_regular.empty()) return fail_to_open(": " + not_regular);
  std::ifstream file;
  errno = 0;
  file.open(file_name, std::ios::in | std::ios::binary);
  if (!file.is_open() || file.fail()) {
    // The reason is taken before ResolvedFolder runs, since its file system calls may change
    // errno.
    std::string detail = ReasonSuffix(errno);
    const std::string folder = ResolvedFolder(file_name);
    if (!folder.empty()) detail += ". Looked for it in the folder " + folder;
    if (file.is_open()) file.close();
    return fail_to_open(detail);
  }

  Bytes data = ReadStream<Bytes>(file, file_name, is_bad_file_ok);
  // Only a lenient failure comes back with the stream failed.
  const bool read_failed = file.fail();
  errno = 0;
  // A failed close sets failbit too, so the read's outcome has to be saved before this call.
  file.close();
  if (read_failed) return {};
  if (file.fail() && !is_bad_file_ok) {
    FatalError("Error in ReadFile. Can't close the file, file_name: ", (file_name + ReasonSuffix(errno)).c_str());
  }
  return data;
}

}  // namespace

void WriteFile(const char* file_name, const void* data, size_t size) {
  // FatalError does not return, so each step below runs only if the checks before it passed. errno
  // is read when fail is called, hence the reset before each step.
  auto fail = [&](const char* text) { FatalError(text, (file_name + ReasonSuffix(errno)).c_str()); };
  errno = 0;
  // trunc discards any old contents at the open, before the first new byte is written.
  std::ofstream file(file_name, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file.is_open() || file.fail()) fail("Error in WriteFile. Can't create/open the file, file_name: ");
  errno = 0;
  // With size 0 data is not touched, and the file is left empty.
  if (size > 0) file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (file.bad()) fail("Error in WriteFile. Can't write the file, file_name: ");
  errno = 0;
  // Closing flushes what is still buffered, so a full disk may only show here. The destructor
  // would close the file as well but would not report the failure.
  file.close();
  if (file.fail()) fail("Error in WriteFile. Can't close the file, file_name: ");
}

}  // namespace velkor
