/*
 * Provides the shared behaviour of the menu screens. Enter adds a per-visit reset to the fade
 * reset. Screens record click rectangles in screen pixels, usually while drawing text with
 * DrawMenuText, and IsRectClicked and IsMouseInRect then test the scaled mouse against them.
 * Rectangles keep their values until set again, because Enter does not clear them. Each service
 * may be null: drawing is skipped, stats are omitted and mouse tests answer false.
 */
#include "app/scene/base_scene.h"

#include "app/scene/scene_input.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "match/char_rec.h"
#include "sound_input/pad_hub.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

// Width of one font cell; text layout and click rectangles count 8 pixels per character.
constexpr int32_t kCellPixels = 8;
// Half of the 512-pixel screen width.
constexpr int32_t kScreenCentreX = 256;
constexpr int32_t kBandCopies = 8;
constexpr int32_t kStatsLayer = 13;  // menus draw on layers 12 and 13
// Members summed per team; the sum is always divided by this.
constexpr int32_t kTeamPlayers = 7;

// Ability byte shown on each stats row, by language.
constexpr int32_t kStatBytesJapanese[8] = {1, 2, 3, 4, 5, 6, 7, 0};
// The same bytes as the Japanese order, but rows 1 to 5 read them reversed.
constexpr int32_t kStatBytesEnglish[8] = {1, 6, 5, 4, 3, 2, 7, 0};

// Shift-JIS lead-byte ranges: a byte in them starts a two-byte character.
bool IsLeadByte(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

// "A" followed by one two-byte character counts 2. A lead byte in the last position counts as one
// character on its own.
int32_t SjisCharCount(std::string_view text) {
  int32_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
      ++i;
    }
    ++count;
  }
  return count;
}

TBaseScene::TBaseScene(const TSceneLinks& links, TSceneNo scene_no, const TMenuServices& services)
    : TGenScene(links, scene_no), services_(services) {}

void TBaseScene::Enter() {
  TGenScene::Enter();
  cursor_ = 0;
  bgm_started_ = 0;
  decided_ = 0;
  mouse_locked_ = 0;
  // Screens count wait_count_ down towards 0, so it starts at 1 on each visit.
  wait_count_ = 1;
}

TDIVEK* TBaseScene::InputForPlayer(int32_t slot) const {
  // Without global state no slot-to-pad mapping exists, so the answer is null.
  return glb_ != nullptr ? qx::InputForPlayer(services_.Pads, *glb_, slot) : nullptr;
}

void TBaseScene::SetClickRect(int32_t i, int32_t left, int32_t top, int32_t width, int32_t height) {
  // An index outside 0..23 is dropped silently.
  if (i < 0 || i >= kClickRects) {
    return;
  }
  click_rects_[static_cast<size_t>(i)] = {left, top, width, height};
}

void TBaseScene::SetClickRectCells(int32_t i, int32_t left, int32_t top, int32_t width_cells,
                                   int32_t height_cells) {
  // The rectangle is centred on a text line: top 100 with 2 cells gives top 96 and height 16,
  // while 1 cell keeps top 100 and height 8.
  SetClickRect(i, left, top - (height_cells - 1) * (kCellPixels / 2), width_cells * kCellPixels,
               height_cells * kCellPixels);
}

void TBaseScene::SetClickRectText(int32_t i, int32_t x, int32_t y, std::string_view text,
                                  int32_t height_cells) {
  SetClickRectCells(i, x, y, SjisCharCount(text), height_cells);
}

void TBaseScene::DrawMenuText(int32_t i, int32_t x, int32_t y, int32_t layer, std::string_view text,
                              int32_t colour_variant, int32_t height_cells) {
  if (services_.Painter != nullptr) {
    services_.Painter->DrawText(x, y, layer, text, colour_variant);
  }
  // The rectangle is set even without a painter, so the mouse still finds the text.
  SetClickRectText(i, x, y, text, height_cells);
}

void TBaseScene::DrawMenuLine(std::string_view text, int32_t row, int32_t layer, int32_t dy,
                              bool with_cursors, int32_t colour_variant) {
  const int32_t n = SjisCharCount(text);
  const int32_t h = n / 2;
  // 10 characters give h 5 and x 216. 11 characters also give 216, so odd lengths sit half a cell
  // right of centre.
  const int32_t x = kScreenCentreX - kCellPixels * h;
  const int32_t y = kCellPixels * row + dy;
  if (services_.Painter != nullptr) {
    services_.Painter->DrawText(x, y, layer, text, colour_variant);
  }
  if (with_cursors) {
    // The cursors sit 4 pixels above the text row. The left one is at x - 24 (a 16-pixel cell plus
    // an 8-pixel gap), the right one a cell past the text's end.
    const int32_t cursor_y = kCellPixels * row - 4 + dy;
    DrawCursor(232 - kCellPixels * h, cursor_y, layer);
    DrawCursor(x + kCellPixels * n + kCellPixels, cursor_y, layer);
  }
}

void TBaseScene::DrawCursor(int32_t x, int32_t y, int32_t layer) {
  if (services_.Painter != nullptr) {
    services_.Painter->DrawCursor(x, y, layer);
  }
}

void TBaseScene::DrawBand(int32_t layer, int32_t style) {
  if (services_.Painter == nullptr) {
    return;
  }
  // A band width of 0 stacks all eight copies at x 0.
  const int32_t width = services_.Painter->BandWidth(style);
  for (int32_t k = 0; k < kBandCopies; ++k) {
    services_.Painter->DrawBand(style, k * width, 0, layer);
  }
}

void TBaseScene::DrawTeamStats(int32_t side, int32_t team, bool highlight) {
  if (services_.Painter == nullptr || services_.Roster == nullptr) {
    return;
  }
  // Without global state the Japanese row order is used.
  const bool english = glb_ != nullptr && glb_->IsEnglish();
  const int32_t* bytes = english ? kStatBytesEnglish : kStatBytesJapanese;
  for (int32_t row = 0; row < 8; ++row) {
    int32_t sum = 0;
    for (int32_t m = 0; m < kTeamPlayers; ++m) {
      const TQXCharAbility* a = services_.Roster->Ability(side, team, m);
      if (a != nullptr) {
        // Byte bytes[row] of the ability record is read raw. A member whose Ability answers null
        // adds 0 but still counts in the divisor of 7.
        sum += reinterpret_cast<const uint8_t*>(a)[bytes[row]];
      }
    }
    // Side 0 goes at x 240 and side 1 at x 392; rows are 16 pixels apart from y 96. A sum of 38
    // shows 5, because the division truncates.
    services_.Painter->DrawNumber(152 * side + 240, 16 * row + 96, kStatsLayer, sum / kTeamPlayers,
                                  highlight ? 1 : 0);
  }
}

void TBaseScene::PlayBgmOnce(int32_t n) {
  if (bgm_started_ != 0) {
    return;
  }
  if (services_.Sound != nullptr) {
    // A track already playing is not restarted.
    if (!services_.Sound->IsBGMPlaying(n)) {
      services_.Sound->StopBGM(-1);
      services_.Sound->PlayBGM(n);
    }
    if (glb_ != nullptr) {
      services_.Sound->SetVolume(glb_->Config.CfgData.BgmVolume, glb_->Config.CfgData.SeVolume);
    }
  }
  // The flag is set even without a sound service, so the rest of the visit skips this; Enter
  // clears it.
  bgm_started_ = 1;
}

bool TBaseScene::IsMouseInRect(int32_t i, int32_t player, bool entered_only) const {
  if (mouse_locked_ != 0 || services_.Input == nullptr || i < 0 || i >= kClickRects) {
    return false;
  }
  // Another member's mouse never hits anything on this machine.
  const int32_t own =
      services_.Net != nullptr && services_.Net->IsActive() ? services_.Net->OwnSlot() : 0;
  if (player != own) {
    return false;
  }
  const TClickRect& r = click_rects_[static_cast<size_t>(i)];
  if (r.Width == 0 || r.Height == 0) {
    return false;
  }
  // Mouse coordinates are window pixels; at scale 2 a mouse x of 300 tests as 150.
  const int32_t scale = services_.WindowScale > 0 ? services_.WindowScale : 1;
  const TSceneMouse mouse = services_.Input->Mouse(player);
  const auto inside = [&r](int32_t x, int32_t y) {
    // The edges are computed in 64 bits so Left + Width cannot overflow. Both edges are inclusive:
    // left 100 with width 16 covers 100..116.
    return int64_t{r.Left} <= x && x <= int64_t{r.Left} + r.Width && int64_t{r.Top} <= y &&
           y <= int64_t{r.Top} + r.Height;
  };
  if (!inside(mouse.X / scale, mouse.Y / scale)) {
    return false;
  }
  // With entered_only, the hit counts only if the previous position was outside.
  return !entered_only || !inside(mouse.PrevX / scale, mouse.PrevY / scale);
}

bool TBaseScene::IsRectClicked(int32_t i, int32_t player, bool right_button,
                               bool with_repeat) const {
  if (services_.Input == nullptr) {
    return false;
  }
  const TSceneMouse mouse = services_.Input->Mouse(player);
  const bool click = right_button ? mouse.RightClick != 0 : mouse.LeftClick != 0;
  const bool repeat = right_button ? mouse.RightRepeat != 0 : mouse.LeftRepeat != 0;
  // A held repeat counts only when with_repeat asks for it.
  if (!click && !(with_repeat && repeat)) {
    return false;
  }
  // The position test applies the lock, own-slot and zero-size rules as well.
  return IsMouseInRect(i, player, false);
}

}  // namespace qx
