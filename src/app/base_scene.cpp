/*
 * Shared drawing and mouse logic for menu screens, all through the pointers of a copied
 * TMenuServices: a missing painter skips drawing, and missing input makes every mouse test false.
 * Drawing text also records click rectangles in screen pixels, which the hit tests compare with
 * the window mouse divided by WindowScale. Enter resets the per-visit state that PlayBgmOnce and
 * the tests read.
 */
#include "app/base_scene.h"

#include "app/scene_input.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "match/char_rec.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kCellPixels = 8;
constexpr int32_t kScreenCentreX = 256;
constexpr int32_t kBandCopies = 8;
constexpr int32_t kStatsLayer = 13;  // menus draw on layers 12 and 13
constexpr int32_t kTeamPlayers = 7;

// Ability byte shown on each stats row, by language.
constexpr int32_t kStatBytesJapanese[8] = {1, 2, 3, 4, 5, 6, 7, 0};
constexpr int32_t kStatBytesEnglish[8] = {1, 6, 5, 4, 3, 2, 7, 0};

// Shift-JIS lead-byte ranges; such a byte and the one after it form one character.
bool IsLeadByte(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

// Bytes 41 82 A0 count 2; a lead byte with nothing after it counts as one on its own.
int32_t SjisCharCount(std::string_view Text) {
  int32_t count = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(Text[i])) && i + 1 < Text.size()) {
      ++i;
    }
    ++count;
  }
  return count;
}

TBaseScene::TBaseScene(const TSceneLinks& Links, TSceneNo SceneNo, const TMenuServices& Services)
    : TGenScene(Links, SceneNo), Services(Services) {}

void TBaseScene::Enter() {
  TGenScene::Enter();
  Cursor = 0;
  BgmStarted = 0;
  Decided = 0;
  Flag2 = 0;
  Flag3 = 0;
  MouseLocked = 0;
  WaitCount = 1;
}

void TBaseScene::SetClickRect(int32_t I, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  if (I < 0 || I >= kClickRects) {
    return;
  }
  ClickRects[static_cast<size_t>(I)] = {Left, Top, Width, Height};
}

void TBaseScene::SetClickRectCells(int32_t I, int32_t Left, int32_t Top, int32_t WidthCells,
                                   int32_t HeightCells) {
  SetClickRect(I, Left, Top - (HeightCells - 1) * (kCellPixels / 2), WidthCells * kCellPixels,
               HeightCells * kCellPixels);
}

void TBaseScene::SetClickRectText(int32_t I, int32_t X, int32_t Y, std::string_view Text,
                                  int32_t HeightCells) {
  SetClickRectCells(I, X, Y, SjisCharCount(Text), HeightCells);
}

void TBaseScene::DrawMenuText(int32_t I, int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                              int32_t ColourVariant, int32_t HeightCells) {
  if (Services.Painter != nullptr) {
    Services.Painter->DrawText(X, Y, Layer, Text, ColourVariant);
  }
  // The rectangle is set even with no painter, so hit tests still work.
  SetClickRectText(I, X, Y, Text, HeightCells);
}

void TBaseScene::DrawMenuLine(std::string_view Text, int32_t Row, int32_t Layer, int32_t Dy,
                              bool WithCursors, int32_t ColourVariant) {
  const int32_t n = SjisCharCount(Text);
  const int32_t h = n / 2;
  // Centring by whole cells: 5 characters give h 2, x 240, text 240..280, so odd lengths sit half
  // a cell right of the centre.
  const int32_t x = kScreenCentreX - kCellPixels * h;
  const int32_t y = kCellPixels * Row + Dy;
  if (Services.Painter != nullptr) {
    Services.Painter->DrawText(x, y, Layer, Text, ColourVariant);
  }
  if (WithCursors) {
    const int32_t cursor_y = kCellPixels * Row - 4 + Dy;
    // The left cursor sits three cells before the text (232 - 8h = x - 24), the right one a cell
    // past its end; for 5 characters, 216 and 288.
    DrawCursor(232 - kCellPixels * h, cursor_y, Layer);
    DrawCursor(x + kCellPixels * n + kCellPixels, cursor_y, Layer);
  }
}

void TBaseScene::DrawCursor(int32_t X, int32_t Y, int32_t Layer) {
  if (Services.Painter != nullptr) {
    Services.Painter->DrawCursor(X, Y, Layer);
  }
}

void TBaseScene::DrawBand(int32_t Layer, int32_t Style) {
  if (Services.Painter == nullptr) {
    return;
  }
  const int32_t width = Services.Painter->BandWidth(Style);
  for (int32_t k = 0; k < kBandCopies; ++k) {
    Services.Painter->DrawBand(Style, k * width, 0, Layer);
  }
}

void TBaseScene::DrawTeamStats(int32_t Side, int32_t Team, bool Highlight) {
  if (Services.Painter == nullptr || Services.Roster == nullptr) {
    return;
  }
  const bool english = Glb != nullptr && Glb->IsEnglish();
  const int32_t* bytes = english ? kStatBytesEnglish : kStatBytesJapanese;
  for (int32_t row = 0; row < 8; ++row) {
    int32_t sum = 0;
    for (int32_t m = 0; m < kTeamPlayers; ++m) {
      const TQXCharAbility* a = Services.Roster->Ability(Side, Team, m);
      if (a != nullptr) {
        // Each row reads one byte of every player's ability record at the offset the language's
        // table gives; a player with no record adds nothing.
        sum += reinterpret_cast<const uint8_t*>(a)[bytes[row]];
      }
    }
    // Integer mean, truncated: a sum of 50 shows 7; side 0 draws at x 240, side 1 at x 392, rows
    // 16 pixels apart from y 96.
    Services.Painter->DrawNumber(152 * Side + 240, 16 * row + 96, kStatsLayer, sum / kTeamPlayers,
                                 Highlight ? 1 : 0);
  }
}

void TBaseScene::PlayBgmOnce(int32_t N) {
  if (BgmStarted != 0) {
    return;
  }
  if (Services.Sound != nullptr) {
    // A track already playing is not restarted; the volumes are applied either way.
    if (!Services.Sound->IsBGMPlaying(N)) {
      Services.Sound->StopBGM(-1);
      Services.Sound->PlayBGM(N);
    }
    if (Glb != nullptr) {
      Services.Sound->SetVolume(Glb->CfgData.BgmVolume, Glb->CfgData.SeVolume);
    }
  }
  // Set even without a sound service, so the scene does not try again until Enter clears it.
  BgmStarted = 1;
}

bool TBaseScene::IsMouseInRect(int32_t I, int32_t Player, bool EnteredOnly) const {
  if (MouseLocked != 0 || Services.Input == nullptr || I < 0 || I >= kClickRects) {
    return false;
  }
  // Another member's mouse never hits anything on this machine.
  const int32_t own =
      Services.Net != nullptr && Services.Net->IsActive() ? Services.Net->OwnSlot() : 0;
  // With no active network only player 0 counts.
  if (Player != own) {
    return false;
  }
  const TClickRect& r = ClickRects[static_cast<size_t>(I)];
  if (r.Width == 0 || r.Height == 0) {
    return false;
  }
  const int32_t scale = Services.WindowScale > 0 ? Services.WindowScale : 1;
  const TSceneMouse mouse = Services.Input->Mouse(Player);
  const auto inside = [&r](int32_t x, int32_t y) {
    // Widened so Left + Width cannot overflow.
    return int64_t{r.Left} <= x && x <= int64_t{r.Left} + r.Width && int64_t{r.Top} <= y &&
           y <= int64_t{r.Top} + r.Height;
  };
  // Window pixels to screen pixels: with scale 2, mouse (481, 201) tests (240, 100).
  if (!inside(mouse.X / scale, mouse.Y / scale)) {
    return false;
  }
  return !EnteredOnly || !inside(mouse.PrevX / scale, mouse.PrevY / scale);
}

bool TBaseScene::IsRectClicked(int32_t I, int32_t Player, bool RightButton, bool WithRepeat) const {
  if (Services.Input == nullptr) {
    return false;
  }
  const TSceneMouse mouse = Services.Input->Mouse(Player);
  const bool click = RightButton ? mouse.RightClick != 0 : mouse.LeftClick != 0;
  const bool repeat = RightButton ? mouse.RightRepeat != 0 : mouse.LeftRepeat != 0;
  if (!click && !(WithRepeat && repeat)) {
    return false;
  }
  // All of IsMouseInRect's filters apply, with EnteredOnly off so a click anywhere inside counts.
  return IsMouseInRect(I, Player, false);
}

}  // namespace qx
