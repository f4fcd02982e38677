// Any bytes as the message-script file: split into lines, prepared as the
// battle messages are, then typed out line after line by both message kinds.
// The stepper must stay inside each line and the glyph cells, and every line
// must come to an end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/btl_msg.h"
#include "data/game_text.h"
#include "data/gen_script.h"
#include "data/now_msg.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> split = qx::SplitTextLines(text);
  std::vector<std::string> lines(split.begin(), split.end());
  qx::PrepareMsgLines(lines);

  // Every step without a wait takes at least one element of two bytes or moves to the next
  // line, so a message started anywhere ends within this many steps.
  std::size_t bound = 8;
  for (const std::string& line : lines) {
    bound += line.size() / 2 + 2;
  }
  qx::TGenScript script(lines);
  for (std::size_t first = 0; first < lines.size() && first < 16; ++first) {
    script.Reset();
    script.LineIndex = static_cast<std::int32_t>(first);
    script.SetLine(lines[first]);
    std::size_t steps = 0;
    while (script.Finished == 0 && steps++ < bound) {
      script.Wait = 0;  // waits only delay the typing
      script.Step();
      qx::fuzz::Require(script.Pos >= 0 && script.Pos < qx::TGenScript::kLineBytes,
                        "position left the line");
      qx::fuzz::Require(script.GlyphCount >= 0 && script.GlyphCount <= qx::TGenScript::kGlyphCells,
                        "glyph cell out of range");
    }
    qx::fuzz::Require(script.Finished != 0, "a message never ended");
  }

  // The battle-message player as the match runs it, waits and hold included.
  qx::TNowMsg now(&lines);
  now.Reset();
  if (!lines.empty()) {
    now.SetLine(lines[0]);
  }
  now.Active = 1;
  for (int f = 0; f < 3000 && now.Active != 0; ++f) {
    now.Step();
    qx::fuzz::Require(now.Pos >= 0 && now.Pos < qx::TGenScript::kLineBytes,
                      "position left the line");
  }
  return 0;
}
