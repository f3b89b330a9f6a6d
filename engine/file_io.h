// Whole-file reading and writing with one exact message per way of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor {

// With is_bad_file_ok false every failure is fatal; with true every failure
// gives an empty vector silently. An empty file is not a failure.
std::vector<uint8_t> ReadFile(const char* file_name, bool is_bad_file_ok);
// Writes (truncating) the whole file; every failure is fatal.
void WriteFile(const char* file_name, const void* data, size_t size);

}  // namespace velkor
