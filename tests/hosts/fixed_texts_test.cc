// Texts that read like typos but are the system's fixed output: logs, window
// tools and scripts match on them, so a well-meant spelling fix must fail here.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/fatal.h"
#include "engine/hosts/win32/fixed_texts.h"

namespace velkor {
namespace {

TEST(FixedTexts, KeepTheirSpelling) {
  struct Row {
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {kFatalWithoutMemoryText, "Not enough memroy to report a fatal error!"},
      {kInnerWindowClassName, "VelkorEngineInnterWindowClass"},
      {kDpiAwareFailureText, "Error from SetProessDPIAware! Code: WIN06."},
  };
  for (const Row& row : rows) EXPECT_EQ(std::string(row.text), row.expected);
}

}  // namespace
}  // namespace velkor
