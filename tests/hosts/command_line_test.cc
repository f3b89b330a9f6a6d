// Trimming of the command-line tail before it is split.
#include <gtest/gtest.h>

#include <string>

#include "engine/hosts/win32/command_line.h"

namespace velkor {
namespace {

std::u16string Trimmed(std::u16string tail) {
  tail.push_back(0);
  TrimCommandLineQuote(tail.data());
  return std::u16string(tail.c_str());
}

TEST(CommandLineQuote, TrimsOnlyAClosingQuoteOfAQuotedTail) {
  const struct {
    std::u16string tail;
    std::u16string expected;
  } cases[] = {
      // A quoted folder ending in a backslash: the split reads C:\games\ .
      {u"\"C:\\games\\\"", u"\"C:\\games\\"},
      {u"\"a b\"", u"\"a b"},
      // cmd leaves a blank after the closing quote.
      {u"\"C:\\games\\\" ", u"\"C:\\games\\"},
      {u"\"", u""},
      // Not quoted at the start: split unchanged.
      {u"plain args\"", u"plain args\""},
      {u"C:\\games\\", u"C:\\games\\"},
      {u"", u""},
      // Quoted first argument, unquoted last one: the c is kept.
      {u"\"a b\" c", u"\"a b\" c"},
      {u"\"a\" \"b\\\"", u"\"a\" \"b\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trimmed(c.tail), c.expected) << std::string(c.tail.begin(), c.tail.end());
  }
}

TEST(CommandLineQuote, NullTailIsLeftAlone) { TrimCommandLineQuote(nullptr); }

TEST(CommandLineQuote, ChangesTheBufferInPlace) {
  // The tail is a pointer into the whole command line, as the entry point gets it.
  char16_t line[] = u"game.exe \"D:\\x\\\"";
  TrimCommandLineQuote(line + 9);
  EXPECT_EQ(std::u16string(line), u"game.exe \"D:\\x\\");
}

TEST(CommandLineTail, SkipsTheProgramNameAndBlanks) {
  const struct {
    std::u16string line;
    size_t tail_offset;
  } cases[] = {
      {u"game.exe a b", 9},
      {u"\"C:\\my games\\game.exe\"  \"x\"", 24},
      {u"game.exe", 8},
      {u"\"unterminated name", 18},
      {u"game.exe\t\tx", 10},
      {u"", 0},
  };
  for (auto c : cases) {
    EXPECT_EQ(CommandLineTail(c.line.data()) - c.line.data(), static_cast<ptrdiff_t>(c.tail_offset))
        << std::string(c.line.begin(), c.line.end());
  }
  EXPECT_EQ(CommandLineTail(nullptr), nullptr);
}

}  // namespace
}  // namespace velkor
