#include "data/gen_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/caption_msg.h"
#include "data/now_msg.h"

namespace qx {
namespace {

// Shift-JIS spellings used below.
const std::string kA = "\x82\x60";       // Ａ
const std::string kB = "\x82\x61";       // Ｂ
const std::string kOne = "\x82\x50";     // １: glyph 2, the digits 0..9 being glyphs 1..10
const std::string kBlank = "\x81\x51";   // ＿
const std::string kSpace = "\x81\x40";   // full-width space
const std::string kPostal = "\x81\xa7";  // 〒, a symbol without a glyph
const std::string kEnd = "\\e";

// Steps until the script finishes (at most `limit` frames); returns the frames taken.
int RunToEnd(TGenScript& s, int limit = 5000) {
  int frames = 0;
  while (s.Finished == 0 && frames < limit) {
    s.Step();
    ++frames;
  }
  return frames;
}

TEST(GenScript, TypesOneGlyphEveryThirdFrame) {
  TGenScript s(nullptr);
  s.SetLine(kA + kB + kBlank + kOne + kEnd);
  std::vector<int> counts;
  for (int frame = 0; frame < 13; ++frame) {
    s.Step();
    counts.push_back(s.GlyphCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4}));
  EXPECT_EQ(s.Finished, 1);
  EXPECT_EQ(s.Glyphs[0], 42);
  EXPECT_EQ(s.Glyphs[1], 43);
  EXPECT_EQ(s.Glyphs[2], 0);
  EXPECT_EQ(s.Glyphs[3], 2);
}

TEST(GenScript, RegisterCommands) {
  struct Case {
    std::string script;
    int steps;
    void (*check)(const TGenScript&);
  };
  const Case cases[] = {
      {"s012" + kA + kEnd, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Sound, 12);
         EXPECT_EQ(s.GlyphCount, 1);  // the sound takes no time: the glyph comes in the same step
       }},
      {"s012" + kA + kEnd, 2, [](const TGenScript& s) { EXPECT_EQ(s.Sound, -1); }},
      {"sabc" + kEnd, 1, [](const TGenScript& s) { EXPECT_EQ(s.Sound, -1); }},
      {"v999" + kA + kEnd, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Voice, 999);
         EXPECT_EQ(s.GlyphAdded, 1);
       }},
      {"v123voff" + kA + kEnd, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Voice, -1);
         EXPECT_EQ(s.GlyphAdded, 0);
       }},
      {"vabc" + kA + kEnd, 1, [](const TGenScript& s) { EXPECT_EQ(s.Voice, -1); }},
      {"!3!x#C" + kA, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Flags, (std::array<std::uint8_t, 10>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
         EXPECT_EQ(s.Style, 2);
         EXPECT_EQ(s.GlyphCount, 1);
       }},
      {"$1", 1, [](const TGenScript& s) { EXPECT_EQ(s.Wait, 64); }},
      {"&2", 1, [](const TGenScript& s) { EXPECT_EQ(s.Wait, 32); }},
      {"%3", 1, [](const TGenScript& s) { EXPECT_EQ(s.Wait, 3); }},
      {"$x" + kA, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Wait, 0);
         EXPECT_EQ(s.GlyphCount, 0);
       }},
      {"as", 1, [](const TGenScript& s) { EXPECT_EQ(s.Switch, 1); }},
      {"asae", 2, [](const TGenScript& s) { EXPECT_EQ(s.Switch, 0); }},
      {"lt", 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.LineTimed, 1);
         EXPECT_EQ(s.Wait, 32);
       }},
      {kSpace + kSpace + kA, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.GlyphCount, 3);  // spaces take no time
         EXPECT_EQ(s.Glyphs[2], 42);
       }},
      {kPostal + kA, 1,
       [](const TGenScript& s) {
         EXPECT_EQ(s.GlyphCount, 0);  // skipped, and the step ends
         EXPECT_EQ(s.Pos, 2);
       }},
      {"\x81\x97" + kA, 1, [](const TGenScript& s) { EXPECT_EQ(s.GlyphCount, 32); }},
      {kA + "\\e" + kB, 5,
       [](const TGenScript& s) {
         EXPECT_EQ(s.Finished, 1);
         EXPECT_EQ(s.GlyphCount, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TGenScript s(nullptr);
    s.SetLine(c.script);
    for (int i = 0; i < c.steps; ++i) {
      s.Step();
    }
    c.check(s);
  }
}

TEST(GenScript, SecondCaptionRowStartsAtCell64) {
  TGenScript s(nullptr);
  s.SetLine(kA + "\\\\" + kB + kEnd);
  RunToEnd(s);
  EXPECT_EQ(s.Glyphs[0], 42);
  EXPECT_EQ(s.Glyphs[64], 43);
  EXPECT_EQ(s.GlyphCount, 65);
}

TEST(GenScript, LineCommandsLoadTheNextLineOrEnd) {
  TGenScript s(std::vector<std::string>{kA + "\\n", kB + "\\b", kOne + kEnd});
  EXPECT_EQ(s.Line(), kA + "\\n");
  s.Step();  // Ａ
  s.Step();
  s.Step();
  s.Step();  // \n: cells cleared, next line
  EXPECT_EQ(s.Glyphs[0], 0);
  EXPECT_EQ(s.GlyphCount, 0);
  EXPECT_EQ(s.LineIndex, 1);
  RunToEnd(s);
  EXPECT_EQ(s.Glyphs[0], 43);
  EXPECT_EQ(s.Glyphs[32], 2);  // \b moved on to cell 32
  EXPECT_EQ(s.LineIndex, 2);

  // No line after "\b" or "\n" (or no lines at all): the message ends.
  for (const std::string last : {"\\b", "\\n"}) {
    TGenScript single(std::vector<std::string>{kA + last});
    EXPECT_LT(RunToEnd(single), 10);
    TGenScript none(nullptr);
    none.SetLine(kA + last);
    EXPECT_LT(RunToEnd(none), 10);
  }
}

// Lines from an edited file: no "\e", an odd half-width byte that shifts the
// two-byte walk, text longer than the buffer. Each must end the message
// without the walk passing the line's end (the sanitizers watch the reads).
TEST(GenScript, NeverRunsOffTheLine) {
  std::string long_line;
  for (int i = 0; i < 300; ++i) {
    long_line += kA;
  }
  const std::string cases[] = {
      kA + kB,                // no "\e"
      "x" + kA + kB,          // odd byte first: the pairs straddle the characters
      kA + "x",               // odd byte last: the NUL sits inside an element
      "s01",                  // four-byte command cut by the NUL
      "v",                    // and cut shorter
      long_line,              // cut at 511 bytes, half a character at the end
      std::string(600, '#'),  // elements that never end a step
      std::string(600, '!'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 16));
    TGenScript s(nullptr);
    s.SetLine(text);
    EXPECT_LE(s.Line().size(), 511u);
    EXPECT_LT(RunToEnd(s), 5000);
    EXPECT_EQ(s.Finished, 1);
    EXPECT_LE(s.Pos, 512);
  }
}

TEST(GenScript, GlyphCellsStopAt256) {
  std::string second;
  for (int i = 0; i < 254; ++i) {
    second += kA;
  }
  TGenScript s(std::vector<std::string>{"\\b", second + kEnd});
  RunToEnd(s, 100000);
  EXPECT_EQ(s.Finished, 1);
  EXPECT_EQ(s.GlyphCount, 256);
  EXPECT_EQ(s.Glyphs[255], 42);
}

TEST(GenScript, GlyphNumbers) {
  struct Case {
    const char* bytes;
    int number;
  };
  const Case cases[] = {
      {"\x82\x4f", 1},   {"\x82\x58", 10},  {"\x82\x60", 42},  {"\x82\x79", 67},  {"\x82\x9f", 105},
      {"\x82\xf1", 187}, {"\x83\x40", 168}, {"\x83\x94", 252}, {"\x8d\xc4", 273}, {"\x81\x5b", 11},
      {"\x81\x60", 12},  {"\x81\x5e", 21},  {"\x81\x99", 28},  {"\x81\xa8", 35},  {"\x82\x81", -1},
      {"\x81\xa7", -1},  {"\x83\x95", -1},  {"\x88\x9f", -1},
  };
  for (const Case& c : cases) {
    const auto g =
        ScriptGlyph(static_cast<std::uint8_t>(c.bytes[0]), static_cast<std::uint8_t>(c.bytes[1]));
    EXPECT_EQ(g.Number, c.number) << std::hex << (c.bytes[0] & 0xff) << " " << (c.bytes[1] & 0xff);
  }
  EXPECT_TRUE(ScriptGlyph(0x82, 0x60).Voiced);
  EXPECT_FALSE(ScriptGlyph(0x8d, 0xc4).Voiced);
}

TEST(NowMsg, HoldsFinishedTextThenClears) {
  TNowMsg m(nullptr);
  m.SetLine(kA + kEnd);
  m.Step();
  EXPECT_EQ(m.GlyphCount, 0);  // not active: nothing moves
  m.Active = 1;
  int frames = 0;
  while (m.Active == 1 && frames < 1000) {
    m.Step();
    ++frames;
  }
  EXPECT_EQ(frames, 4 + 1 + 120);  // typing, the frame that starts the hold, the hold
  EXPECT_EQ(m.Glyphs[0], 0);
  EXPECT_EQ(m.Finished, 0);
}

class RecordingDrawer : public TGlyphDrawer {
 public:
  struct Call {
    std::int32_t x, y, layer;
    std::uint16_t glyph;
  };
  void DrawGlyph(std::int32_t x, std::int32_t y, std::int32_t layer, std::uint16_t glyph,
                 std::uint8_t variant, std::uint8_t alpha, std::uint32_t colour) override {
    EXPECT_EQ(variant, 0);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(colour, 0xFFFFFFu);
    calls.push_back({x, y, layer, glyph});
  }
  std::vector<Call> calls;
};

TEST(CaptionMsg, DrawsBothRowsWhenVisible) {
  RecordingDrawer drawer;
  TCaptionMsg caption(&drawer);
  caption.DrawCaption();
  EXPECT_TRUE(drawer.calls.empty());
  caption.SetCaption(kA + "\\\\" + kB + kEnd);
  for (int i = 0; i < 20; ++i) {
    caption.Step();
  }
  caption.DrawCaption();
  ASSERT_EQ(drawer.calls.size(), 128u);
  EXPECT_EQ(drawer.calls[0].x, 120);
  EXPECT_EQ(drawer.calls[0].y, 248);
  EXPECT_EQ(drawer.calls[0].glyph, 42);
  EXPECT_EQ(drawer.calls[0].layer, 1001);
  EXPECT_EQ(drawer.calls[63].x, 120 + 8 * 63);
  EXPECT_EQ(drawer.calls[64].x, 120);
  EXPECT_EQ(drawer.calls[64].y, 264);
  EXPECT_EQ(drawer.calls[64].glyph, 43);
  caption.Reset();
  EXPECT_EQ(caption.Visible, 0);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// Arbitrary bytes, as a damaged or hand-edited message file gives them: every
// script ends, and no read leaves the line (the sanitizers check the reads).
TEST(GenScript, ArbitraryBytesAlwaysEnd) {
  std::mt19937 gen(1234);
  const std::string pieces[] = {"\\", "b",    "n",    "e",    "s",    "v",    "off", "!",
                                "#",  "$",    "&",    "%",    "9",    "a",    "l",   "t",
                                kA,   kSpace, kBlank, "\x81", "\x82", "\x00", "x"};
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines(1 + gen() % 3);
    for (std::string& line : lines) {
      const int n = static_cast<int>(gen() % 300);
      for (int i = 0; i < n; ++i) {
        if (gen() % 4 == 0) {
          line += static_cast<char>(gen() % 256);
        } else {
          line += pieces[gen() % std::size(pieces)];
        }
      }
    }
    TGenScript s(lines);
    int frames = 0;
    while (s.Finished == 0 && frames < 2000000) {
      s.Step();
      ++frames;
    }
    ASSERT_EQ(s.Finished, 1) << "round " << round;
    EXPECT_LE(s.GlyphCount, 256);
    EXPECT_GE(s.Voice, -1);
    EXPECT_LE(s.Voice, 999);
  }
}

}  // namespace
}  // namespace qx
