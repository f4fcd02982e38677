/*
 * Handles the developer keys and pad buttons. Key handling changes the shell flags directly, but
 * posts jobs for anything that touches scenes, devices or the match. Messages go to the status
 * line as CP932 for 60 frames. Save states write the raw snapshot of the match block to the slot's
 * file. Loading checks the file's length, reloads the game data and restores the snapshot together
 * with its loop counter.
 */
#include "app/shell/dev_keys.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/loop/game_devices.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_world.h"
#include "app/shell/game_app.h"
#include "app/shell/shell_flags.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "platform/file_io.h"
#include "platform/game_window.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "sound_input/input_hub.h"

namespace qx {

namespace {

constexpr int32_t kMessageFrames = 60;
constexpr int kSaveButton = 4;
constexpr int kLoadButton = 5;
// F11 raises the divisor by one and wraps 5 back to 1, so 4 becomes 1.
constexpr int32_t kDrawDivisorLimit = 5;  // the divisor runs 1, 2, 3, 4, 1, ...

std::filesystem::path SlotFile(int32_t slot) {
  return platform::DataPath("data\\SaveData" + std::to_string(slot) + ".qxsv");
}

std::string SavedText(bool ok, int32_t slot) {
  return (ok ? "ばっちりおぼえとくぜ！！ : #" : "ばっちりおぼえられません : #") +
         std::to_string(slot);
}

std::string LoadedText(bool ok, int32_t slot) {
  return (ok ? "ばっちりおもいだしたぜ！！ : #" : "ばっちりおもいだせません : #") +
         std::to_string(slot);
}

}  // namespace

std::string GameSpeedLine(int32_t speed) {
  std::string line = "げーむすぴーど - ";
  // Speed -1, for example, gives ○○●◎○○○: the current speed is filled, and 0 shows its own mark
  // when it is not current.
  for (int32_t s = TDevKeys::kMinSpeed; s <= TDevKeys::kMaxSpeed; ++s) {
    line += s == speed ? "●" : (s == 0 ? "◎" : "○");
  }
  return line;
}

void TDevKeys::Message(const std::string& utf8) {
  app_.Glb().SetStatusMsg(platform::Utf8ToCp932(utf8), kMessageFrames);
}

void TDevKeys::ChangeSpeed(int32_t delta) {
  TShellFlags& flags = app_.Flags();
  // Speed is clamped to -3..3, so F3 at speed 3 leaves it at 3 but still shows the line.
  const int32_t speed = std::clamp(flags.GameSpeed.load() + delta, kMinSpeed, kMaxSpeed);
  flags.GameSpeed.store(speed);
  app_.Post([this] { app_.Loop().ResetFramesDrawn(); });  // the rate shown is the new speed's
  Message(GameSpeedLine(speed));
}

void TDevKeys::PostSave() {
  app_.Post([this] {
    const bool ok = SaveState();
    Message(SavedText(ok, app_.Scenes().SaveSlot));
  });
}

void TDevKeys::PostLoad() {
  app_.Post([this] {
    const bool ok = LoadState();
    Message(LoadedText(ok, app_.Scenes().SaveSlot));
  });
}

void TDevKeys::OnKey(int key, bool shift) {
  TShellFlags& flags = app_.Flags();
  if (key >= '0' && key <= '9') {
    const int32_t slot = key - '0';
    // The slot changes inside a frame, while the message is shown at once.
    app_.Post([this, slot] { app_.Scenes().SaveSlot = slot; });
    Message("セーブスロット #" + std::to_string(slot));
  } else if (key == platform::kKeyF1) {
    ChangeSpeed(-1);
  } else if (key == platform::kKeyF2) {
    const bool pause = flags.Paused.load() == 0;
    flags.Paused.store(pause ? 1 : 0);
    Message(pause ? "止まれー" : "動けー");
  } else if (key == platform::kKeyF3) {
    if (flags.Paused.load() != 0) {
      flags.Paused.store(2);  // one step, then paused again
    } else {
      ChangeSpeed(1);
    }
  } else if (key == platform::kKeyF4) {
    app_.Post([this] {
      constexpr int32_t kAllPads = 3;
      TADIVEK& hub = app_.Devices().Hub();
      // Toggles the pad count between 0 and 3.
      hub.SetPadCount(hub.PadCount() != 0 ? 0 : kAllPads);
    });
    Message("ＣＰＵ切り替えっ…！");
  } else if (key == platform::kKeyF5) {
    // Holding Shift passes false as the second reset argument.
    app_.Post([this, shift] { app_.ResetGame(true, !shift, scTitle); });
    Message("スクリプト＆アイテム更新");
  } else if (key == platform::kKeyF6) {
    std::atomic<uint8_t>& hit = app_.Glb().Dev.HitDisplay;
    hit.store(hit.load() != 0 ? 0 : 1);
    Message("判定表示切り替えっ…！");
  } else if (key == platform::kKeyF7) {
    flags.DebugTextOn.store(flags.DebugTextOn.load() != 0 ? 0 : 1);
    Message("デバッグ表示切り替えっ…！");
  } else if (key == platform::kKeyF8) {
    PostSave();
  } else if (key == platform::kKeyF9) {
    PostLoad();
  } else if (key == platform::kKeyF10) {
    Message("マウス表示非表示（フルスクリーンのみ）");  // the window is never full screen
  } else if (key == platform::kKeyF11) {
    int32_t divisor = flags.DrawDivisor.load() + 1;
    if (divisor >= kDrawDivisorLimit) {
      divisor = 1;
    }
    flags.DrawDivisor.store(divisor);
    Message("描画回数1/" + std::to_string(divisor));
  }
}

void TDevKeys::CheckStateKeys() {
  TADIVEK& hub = app_.Devices().Hub();
  // When both buttons are down in the same frame, the save wins and nothing is loaded.
  if (hub.AnyPadPressed(kSaveButton)) {
    const bool ok = SaveState();
    Message(SavedText(ok, app_.Scenes().SaveSlot));
  } else if (hub.AnyPadPressed(kLoadButton)) {
    const bool ok = LoadState();
    Message(LoadedText(ok, app_.Scenes().SaveSlot));
  }
}

bool TDevKeys::SaveState() {
  TSceneCtrl& scenes = app_.Scenes();
  TAllObTx* block = scenes.World().AllObTx();
  if (scenes.CurrentSceneNo() != scMatch || block == nullptr) {
    return false;
  }
  // The snapshot records the current loop counter, and its raw bytes are written at exactly
  // sizeof(TQXSnapshot).
  block->SnapshotSave(false, app_.Glb().LDt.Loop_c.load());
  const auto* bytes = reinterpret_cast<const uint8_t*>(&block->Snapshot);
  const platform::FileResult written =
      platform::WriteFileAtomic(SlotFile(scenes.SaveSlot), std::span(bytes, sizeof(TQXSnapshot)));
  return written.ok();
}

bool TDevKeys::LoadState() {
  TSceneCtrl& scenes = app_.Scenes();
  TAllObTx* block = scenes.World().AllObTx();
  if (scenes.CurrentSceneNo() != scMatch || block == nullptr) {
    return false;
  }
  // The file is checked before anything of the running game is touched.
  const platform::FileBytes read = platform::ReadFile(
      SlotFile(scenes.SaveSlot), sizeof(TQXSnapshot), platform::SizeRule::kRefuse);
  if (!read.ok() || read.bytes.size() != sizeof(TQXSnapshot)) {
    return false;
  }
  // The buttons and game data are reloaded before the snapshot is copied in, so the restore acts
  // on freshly read data.
  app_.Devices().CfgBtn();
  if (!scenes.World().LoadGameData()) {
    return false;
  }
  std::memcpy(&block->Snapshot, read.bytes.data(), sizeof(TQXSnapshot));
  // SnapshotRestore fills frame with the saved loop counter, which then replaces Loop_c.
  int32_t frame = 0;
  if (!block->SnapshotRestore(false, frame).ok()) {
    return false;
  }
  app_.Glb().LDt.Loop_c.store(frame);
  return true;
}

}  // namespace qx
