/*
 * Reads or writes a whole binary file in one call, checking the stream along the way so that each
 * kind of failure has its own message. ReadFile finds the size by seeking to the end, returns to
 * the start and reads that many bytes in one go; its is_bad_file_ok flag picks between FatalError
 * and a quiet empty vector. WriteFile has no such flag.
 */
#include "engine/file_io.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <system_error>

#include "engine/fatal.h"

namespace velkor {
namespace {

// A directory is not a file to read; some systems let a stream open one and
// then report nonsense sizes for it.
bool IsDirectory(const char* file_name) {
  // The error_code overload reports through error instead of throwing; a missing path gives false
  // and is left for the open to report.
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(file_name), error);
}

}  // namespace

std::vector<uint8_t> ReadFile(const char* file_name, bool is_bad_file_ok) {
  std::ifstream file;
  auto fail = [&](const char* text) {
    if (!is_bad_file_ok) FatalError(text, file_name);
    if (file.is_open()) file.close();
    return std::vector<uint8_t>();
  };

  if (!IsDirectory(file_name)) file.open(file_name, std::ios::in | std::ios::binary);
  if (!file.is_open() || file.fail()) return fail("Error in ReadFile. Can't open the file, file_name: ");

  file.seekg(0, std::ios::end);
  if (file.fail()) return fail("Error in ReadFile. Can't seek to the end, file_name: ");

  const std::streamoff size = file.tellg();
  if (size == -1) return fail("Error in ReadFile. Can't determine file size via tellg, file_name: ");

  file.seekg(0, std::ios::beg);
  if (file.fail()) return fail("Error in ReadFile. Can't seek to the beg, file_name: ");

  std::vector<uint8_t> data;
  if (size > 0) {
    data.resize(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(data.data()), size);
    // Reading exactly size bytes does not set eofbit, so a flag here means the file gave fewer
    // bytes than tellg promised or the read broke.
    if (!file.good()) {
      if (is_bad_file_ok) {
        file.close();
        return {};
      }
      if (file.eof() && file.fail()) {
        FatalError("Error in ReadFile. Can't read the data, eofbit is set, file_name: ", file_name);
      }
      if (file.bad()) {
        FatalError("Error in ReadFile. Can't read the data, badbit is set, file_name: ", file_name);
      }
      FatalError("Error in ReadFile. Can't read the data, non-goodbit, file_name: ", file_name);
    }
  }

  file.close();
  if (file.fail() && !is_bad_file_ok) {
    FatalError("Error in ReadFile. Can't close the file, file_name: ", file_name);
  }
  return data;
}

void WriteFile(const char* file_name, const void* data, size_t size) {
  std::ofstream file(file_name, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file.is_open() || file.fail()) {
    FatalError("Error in WriteFile. Can't create/open the file, file_name: ", file_name);
  }
  // Size 0 skips the write, so data may be null then; the open has already left an empty file.
  if (size > 0) file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (file.bad()) FatalError("Error in WriteFile. Can't write the file, file_name: ", file_name);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  file.close();
  if (file.fail()) FatalError("Error in WriteFile. Can't close the file, file_name: ", file_name);
}

}  // namespace velkor
