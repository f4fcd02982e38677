/*
 * Runs the mode-select menu. Offline it shows the edition's item list, a short or long one by
 * NoRecordMode, plus a computer-level row when NoRecordMode is 1, with a microphone-driven walker.
 * In a room it shows match, options and leave, plus a side choice for each member. The cursor,
 * ready and side bytes live in the own sync record for scModeSelect, so input, drawing and
 * lock-step exchange all use the same bytes. Each online step, the host folds in the guests' side
 * and ready bytes while a guest copies the host's cursor and sides. Once decided_ is set, the wait
 * counts down to ConfirmAction, which sets the settings and the next scene.
 */
#include "app/scenes/mode_select/mode_select_scene.h"

#include <algorithm>
#include <utility>

#include "app/net/room_net.h"
#include "app/net/session_event.h"
#include "app/scene/menu_sync.h"
#include "app/scene/scene_input.h"
#include "app/scenes/match/match_scene.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/int_math.h"
#include "data/scene_data.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"
#include "match/char_draw.h"
#include "match/match_env.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"
#include "sound_input/pad_hub.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kBandLayer = 12;
constexpr int32_t kTextLayer = 13;
constexpr int32_t kModeBgm = 0;
constexpr int32_t kBlinkFrames = 30;
constexpr int32_t kCursorShown = 15;  // blink frames the cursor arrows show
constexpr int32_t kLit = 0;           // colour variant of the chosen item
constexpr int32_t kUnlit = 1;
constexpr int32_t kHeadingVariant = 3;
constexpr int32_t kRowCells = 2;
constexpr int32_t kArrowGap = 8;  // the cursor arrow stands this far left of its item
constexpr int32_t kButton1 = 0;
constexpr int32_t kButton2 = 1;
constexpr int32_t kButton3 = 2;
constexpr int32_t kGuestFollowFrames = 8;
constexpr int32_t kLevelMin = kLevelEasy;  // the levels offered here
constexpr int32_t kLevelMax = kLevelHard;
constexpr int32_t kLevelsShown = kLevelMax - kLevelMin + 1;
constexpr int32_t kLevelRect = 6;  // rectangles 6..8: the level words
constexpr int32_t kSideRect = 6;   // rectangles 6..9: the side choices (watch, 0, 1, leave)
constexpr uint8_t kSideWatch = 0;
constexpr uint8_t kSideZero = 1;
constexpr uint8_t kSideOne = 2;
constexpr uint8_t kHostMaxSide = 2;   // the host cannot leave its own room
constexpr uint8_t kGuestMaxSide = 3;  // a guest may choose to leave
constexpr int32_t kRoomItems = 2;     // last item of the room menu
constexpr int32_t kRoomMatchItem = 0;
constexpr int32_t kRoomOptionsItem = 1;

// Offline menu items by edition: what each does when confirmed.
enum TItem : uint8_t {
  kItemTournament,
  kItemOneToOne,
  kItemWatch,
  kItemTeamCustom,
  kItemOptions,
  kItemChangeConnection
};
// The cursor indexes these lists directly. Each list pairs element for element with the rows list
// of the same length.
constexpr TItem kItemsShort[4] = {kItemTournament, kItemOneToOne, kItemWatch, kItemOptions};
constexpr TItem kItemsLong[6] = {kItemTournament, kItemOneToOne, kItemWatch,
                                 kItemTeamCustom, kItemOptions,  kItemChangeConnection};
constexpr int32_t kRowsShort[4] = {48, 64, 80, 96};
constexpr int32_t kRowsLong[6] = {48, 64, 80, 104, 120, 136};
constexpr int32_t kRowsRoom[3] = {48, 64, 96};
constexpr int32_t kLevelY = 208;
constexpr int32_t kLevelX = 184;
constexpr int32_t kLevelOffsetEnglish[kLevelsShown] = {-8, 48, 120};
constexpr int32_t kLevelOffsetJapanese[kLevelsShown] = {0, 64, 120};
// Where each side byte puts a member's marker on the room screen.
constexpr int32_t kMarkerX[4] = {192, 216, 296, 280};
constexpr int32_t kMarkerY[4] = {216, 184, 184, 216};

struct TItemText {
  const char* English;
  const char* Japanese;
};
// Indexed by TItem value, not by cursor position.
constexpr TItemText kItemTexts[6] = {
    {"ＴＯＵＲＮＡＭＥＮＴ＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）", "かちぬきじあい＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）"},
    {"ＯＮＥ＿ＴＯ＿ＯＮＥ＿（＿１Ｐ＿ＶＳ＿２Ｐ＿）", "たいせんじあい＿（＿１Ｐ＿ＶＳ＿２Ｐ＿）"},
    {"ＷＡＴＣＨ＿ＧＡＭＥ＿（ＣＯＭ＿ＶＳ＿ＣＯＭ）", "かんせんじあい＿（ＣＯＭ＿ＶＳ＿ＣＯＭ）"},
    {"ちーむかすたむ", "ちーむかすたむ"},
    {"ＯＰＴＩＯＮＳ", "げーむおぷしょん"},
    {"せつぞくへんこう", "せつぞくへんこう"},
};
constexpr const char* kRoomTexts[3] = {"たいせんじあい＿（ＭＵＬＴＩ＿ＰＬＡＹ）",
                                       "げーむおぷしょん", "へやをたたむ"};

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

// This and OfflineRows must choose by the same test, so that rows[i] belongs to items[i].
std::span<const TItem> OfflineItems() {
  if constexpr (NoRecordMode == 1) {
    return kItemsShort;
  } else {
    return kItemsLong;
  }
}

std::span<const int32_t> OfflineRows() {
  if constexpr (NoRecordMode == 1) {
    return kRowsShort;
  } else {
    return kRowsLong;
  }
}

}  // namespace

TQXMSLScene::TQXMSLScene(const TSceneLinks& links, const TMenuServices& services,
                         TMatchSceneArt* art, const TRoomNet* room)
    : TBaseScene(links, scModeSelect, services),
      art_(art),
      room_(room),
      walker_(renderer_, all_ob_tx_) {
  // The constructor runs Enter itself, so a new scene is already reset.
  Enter();
}

void TQXMSLScene::Enter() {
  TBaseScene::Enter();
  mic_open_ = false;
  last_check_ = 0;
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  glb_->ClearSceneSync();
  walker_.Init();
  TQXOptionRec& opt = Data().Options[0];
  if constexpr (AltPresetMode == 1) {
    opt.ComLevel = kLevelMin;
    Data().Settings.Team[1] = 2;
  }
  // Clamps the level into the range the level menu offers.
  if constexpr (NoRecordMode == 1) {
    // The level menu offers 1..3 only; the options or the file may have left 0 or 4.
    opt.ComLevel = std::clamp(opt.ComLevel, kLevelMin, kLevelMax);
  }
}

TSceneData& TQXMSLScene::Data() const {
  return *all_ob_tx_->Env.SceneData;
}

// Returns a reference into the own record, so every write here changes what lock-step play sends.
uint8_t& TQXMSLScene::Sync(size_t byte) const {
  return OwnSyncRecord(*glb_, scModeSelect, 0)[byte];
}

int32_t TQXMSLScene::ModeCursor() const {
  return glb_ != nullptr ? Sync(kSyncCursor) : 0;
}

uint8_t TQXMSLScene::SideByte(int32_t member) const {
  // An out-of-range member reads 0, which is kSideWatch.
  return member >= 0 && member < kMembers ? Sync(kSyncSides + static_cast<size_t>(member)) : 0;
}

bool TQXMSLScene::InRoom() const {
  // Depends on the connection choice alone, while Online also needs lock-step on and an active
  // room. The room menu can therefore show before records are exchanged.
  return glb_->Net.ConnectionChoice.load() != ckOffline;
}

bool TQXMSLScene::Online() const {
  return glb_->Keys.LockStepOn.load() != 0 && room_ != nullptr && room_->IsActive();
}

int32_t TQXMSLScene::OwnSlot() const {
  // With no active room, the player is slot 0 and acts as the host.
  return room_ != nullptr && room_->IsActive() ? room_->OwnSlot() : 0;
}

bool TQXMSLScene::IsMember(int32_t member) const {
  if (room_ == nullptr || !room_->IsActive()) {
    return member == 0;
  }
  return room_->IsMember(member);
}

int32_t TQXMSLScene::MemberCount() const {
  int32_t n = 0;
  for (int32_t m = 0; m < kMembers; ++m) {
    n += IsMember(m) ? 1 : 0;
  }
  return n;
}

int32_t TQXMSLScene::LastItem() const {
  // The room menu has items 0..2, but only when NoRecordMode is 0. Otherwise the offline list's
  // last index is used: 3 or 5.
  if (NoRecordMode == 0 && InRoom()) {
    return kRoomItems;
  }
  return static_cast<int32_t>(OfflineItems().size()) - 1;
}

void TQXMSLScene::Sound() {
  if (services_.Sound != nullptr) {
    services_.Sound->RequestSSE(0);
  }
}

void TQXMSLScene::StartMic() {
  if (services_.Mic != nullptr) {
    services_.Mic->Start();
  }
  mic_open_ = true;
}

void TQXMSLScene::StopMic() {
  if (mic_open_ && services_.Mic != nullptr) {
    services_.Mic->Stop();
  }
  mic_open_ = false;
}

void TQXMSLScene::Step() {
  TGenScene::Step();
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  // A cut connection closes the microphone and leaves for logout before any input.
  if (glb_->Net.NetEvents.CutFlag.load() != 0) {
    StopMic();
    next_scene_no_ = scLogout;
    return;
  }
  // Peer records are applied before input, so this step's input and drawing act on the latest host
  // or guest state.
  if (Online()) {
    ApplyPeerRecords();
  }
  glb_->BuildSlotMaps();
  if (bgm_started_ == 0 && !InRoom()) {
    // In a room the walker stays still: its jumps draw numbers the other members would not.
    StartMic();
  }
  PlayBgmOnce(kModeBgm);
  // When the wait reaches 0, the stored cursor is acted on and the scene ends its menu work.
  if (wait_count_ == 0) {
    ConfirmAction();
    StopMic();
    return;
  }
  // The blink counter cycles through 0..29; the arrows show for the first 15 frames.
  cursor_ = cursor_ + 1 >= kBlinkFrames ? 0 : cursor_ + 1;
  if (!InRoom()) {
    walker_.Step(mic_open_ ? services_.Mic : nullptr);
  }
  if (decided_ == 0) {
    StepInput(services_.Pads != nullptr ? services_.Pads->PadByNumber(0) : nullptr);
  }
  if (decided_ != 0) {
    StepTowardZero(wait_count_, 1);
  }
  if (Online()) {
    WriteOwnRecord();
  }
}

void TQXMSLScene::StepInput(TDIVEK* pad) {
  const auto dir = [pad](TPadDir d) { return pad != nullptr && pad->DirPressed(d); };
  const auto pressed = [pad](int32_t b) { return pad != nullptr && pad->ButtonPressed(b); };
  const int32_t last = LastItem();
  uint8_t& cursor = Sync(kSyncCursor);
  // A cursor left past this menu's last item, for example from the longer offline list, restarts
  // at 0.
  if (cursor > last) {
    cursor = 0;
  }
  if (dir(TPadDir::kUp)) {
    // Up from item 0 wraps to the last item, and down from the last item wraps to 0.
    cursor = static_cast<uint8_t>(cursor == 0 ? last : cursor - 1);
    Sound();
  } else if (dir(TPadDir::kDown)) {
    cursor = static_cast<uint8_t>(cursor >= last ? 0 : cursor + 1);
    Sound();
  }
  if (NoRecordMode == 1) {
    StepLevel(pad);
  } else if (InRoom()) {
    StepSides();
  }
  if (pressed(kButton1) || pressed(kButton3)) {
    Confirm();
  } else if (pressed(kButton2)) {
    if constexpr (NoRecordMode == 0) {
      cursor = static_cast<uint8_t>(last);
      Sound();
    }
  } else if (StepMouseItems()) {
    Confirm();
  }
}

void TQXMSLScene::StepLevel(TDIVEK* pad) {
  int32_t& level = Data().Options[0].ComLevel;
  const int32_t before = level;
  // The pad's left and right stop at the level range's ends. Otherwise, hovering over rectangle
  // kLevelRect + k chooses level kLevelMin + k.
  if (pad != nullptr && pad->DirPressed(TPadDir::kLeft)) {
    level = std::max(kLevelMin, level - 1);
  } else if (pad != nullptr && pad->DirPressed(TPadDir::kRight)) {
    level = std::min(kLevelMax, level + 1);
  } else {
    for (int32_t k = 0; k < kLevelsShown; ++k) {
      if (IsMouseInRect(kLevelRect + k, OwnSlot(), true) && level != kLevelMin + k) {
        level = kLevelMin + k;
      }
    }
  }
  if (level != before) {
    Sound();
  }
}

void TQXMSLScene::StepSides() {
  // Each member's side is moved with that member's own pad. The host can reach 0..2; a guest can
  // also reach 3, to leave.
  for (int32_t m = 0; m < kMembers; ++m) {
    if (!IsMember(m)) {
      continue;
    }
    TDIVEK* pad = services_.Pads != nullptr ? services_.Pads->PadOfMember(m) : nullptr;
    const uint8_t max = m == 0 ? kHostMaxSide : kGuestMaxSide;
    uint8_t& side = Sync(kSyncSides + static_cast<size_t>(m));
    const uint8_t before = side;
    if (pad != nullptr && pad->DirPressed(TPadDir::kLeft)) {
      side = static_cast<uint8_t>(side == 0 ? 0 : side - 1);
    } else if (pad != nullptr && pad->DirPressed(TPadDir::kRight)) {
      side = std::min<uint8_t>(max, static_cast<uint8_t>(side + 1));
    }
    // Clicking rectangle kSideRect + v sets side v. The host's range stops before the leave
    // rectangle.
    for (uint8_t v = 0; v <= max; ++v) {
      if (IsRectClicked(kSideRect + v, m, false, false)) {
        side = v;
      }
    }
    if (side != before) {
      Sound();
    }
  }
}

bool TQXMSLScene::StepMouseItems() {
  const int32_t own = OwnSlot();
  const bool mouse_active = services_.Input != nullptr && services_.Input->Mouse(own).X >= 0;
  for (int32_t i = 0; i <= LastItem(); ++i) {
    // A click confirms at once. A hover only moves the cursor, and plays the sound only while the
    // mouse has a position (x of 0 or more).
    if (IsRectClicked(i, own, false, false)) {
      Sync(kSyncCursor) = static_cast<uint8_t>(i);
      return true;
    }
    if (IsMouseInRect(i, own, true)) {
      Sync(kSyncCursor) = static_cast<uint8_t>(i);
      if (mouse_active) {
        Sound();
      }
    }
  }
  return false;
}

void TQXMSLScene::Confirm() {
  // Online, a press sets only the host's ready byte; decided_ waits for ApplyGuestRecords to see
  // every member ready. Offline, the press decides at once.
  if (Online()) {
    // The host's press is the room's; a guest's ready byte only ever echoes the host's, so the
    // host never leaves on a guest's own press that the guest then takes back.
    if (OwnSlot() == 0) {
      Sync(kSyncReady) = 1;
    }
    return;
  }
  decided_ = 1;
  Sound();
}

void TQXMSLScene::ConfirmAction() {
  // The cursor is clamped to this menu's last item before use.
  const int32_t item = std::min<int32_t>(Sync(kSyncCursor), LastItem());
  if (NoRecordMode == 0 && InRoom()) {
    ConfirmRoom(item);
  } else {
    ConfirmOffline(item);
  }
}

void TQXMSLScene::ConfirmOffline(int32_t item) {
  TQXSceneSettings& s = Data().Settings;
  // Offline choices clear the network match flag.
  s.NetMatch = 0;
  switch (OfflineItems()[static_cast<size_t>(item)]) {
    case kItemTournament:
      s.Mode = mmTournament, s.Control = mcSide1Cpu, next_scene_no_ = scTeamSelect;
      break;
    case kItemOneToOne:
      s.Mode = mmOneToOne, s.Control = mcBothHuman, next_scene_no_ = scTeamSelect;
      break;
    case kItemWatch:
      s.Mode = mmWatch, s.Control = mcBothCpu, next_scene_no_ = scTeamSelect;
      break;
    case kItemTeamCustom:
      // Shown but not offered: the confirm is taken back and the menu goes on.
      wait_count_ = 1;
      decided_ = 0;
      break;
    case kItemOptions:
      next_scene_no_ = scOption;
      break;
    case kItemChangeConnection:
      next_scene_no_ = scTitle;
      PostSessionEvent(glb_->Net.RsvEv, TReservedEvent::kHideNetWin2);
      break;
  }
}

void TQXMSLScene::ConfirmRoom(int32_t item) {
  TQXSceneSettings& s = Data().Settings;
  if (item == kRoomMatchItem) {
    // A room with fewer than two members plays a tournament against the computer; otherwise both
    // sides are human.
    const bool alone = MemberCount() < 2;
    s.Mode = alone ? mmTournament : mmOneToOne;
    s.Control = alone ? mcSide1Cpu : mcBothHuman;
    s.NetMatch = 1;
    next_scene_no_ = scTeamSelect;
  } else if (item == kRoomOptionsItem) {
    next_scene_no_ = scOption;
  } else {
    // The leave item raises the leave flag and goes to logout.
    glb_->Net.NetEvents.LeaveFlag = 1;
    next_scene_no_ = scLogout;
  }
}

// The multiplayer match needs a player on side 0, and on side 1 too once anyone else is
// in the room: the team select could otherwise never decide the empty side.
bool TQXMSLScene::SidesFilled() const {
  bool side0 = false;
  bool side1 = false;
  for (int32_t m = 0; m < kMembers; ++m) {
    if (IsMember(m)) {
      side0 = side0 || SideByte(m) == kSideZero;
      side1 = side1 || SideByte(m) == kSideOne;
    }
  }
  // For example, two members both on side 0 give side1 false with a member count of 2, so this
  // returns false.
  return side0 && (side1 || MemberCount() < 2);
}

void TQXMSLScene::ApplyPeerRecords() {
  if (OwnSlot() == 0) {
    ApplyGuestRecords();
  } else {
    ApplyHostRecord();
  }
}

void TQXMSLScene::ApplyGuestRecords() {
  // Starts from the host's own ready byte; every guest in the room must also be ready.
  bool ready = Sync(kSyncReady) != 0;
  for (int32_t g = 1; g < kMembers; ++g) {
    if (!IsMember(g)) {
      continue;
    }
    const TConstSyncRecord rec = ReceivedSyncRecord(std::as_const(*glb_), scModeSelect, g);
    // A guest's side is taken only from that guest's own record, at its own index.
    const uint8_t side = rec[kSyncSides + static_cast<size_t>(g)];
    // A record from another scene, or with a side or ready byte out of range, is left alone.
    if (rec[kSyncSceneByte] != scModeSelect || side > kGuestMaxSide || rec[kSyncReady] > 1) {
      ready = false;
      continue;
    }
    Sync(kSyncSides + static_cast<size_t>(g)) = side;
    ready = ready && rec[kSyncReady] != 0;
  }
  // The match item with an empty side refuses the host's press.
  if (ready && Sync(kSyncCursor) == 0 && !SidesFilled()) {
    Sync(kSyncReady) = 0;  // the press is refused: a side has nobody
    ready = false;
  }
  // decided_ is set once; a later ready step changes nothing.
  if (ready && decided_ == 0) {
    decided_ = 1;
    Sound();
  }
}

void TQXMSLScene::ApplyHostRecord() {
  const TConstSyncRecord host = ReceivedSyncRecord(std::as_const(*glb_), scModeSelect, 0);
  const uint8_t scene = host[kSyncSceneByte];
  // The host has already moved on, to team select or options. The guest follows with the matching
  // room item.
  if (scene == scTeamSelect || scene == scOption) {
    // The host leaves only once every member took its ready press: before that, a record of
    // another scene is a late one from the host's last visit.
    if (Sync(kSyncReady) != 0) {
      FollowHost(scene == scTeamSelect ? kRoomMatchItem : kRoomOptionsItem);
    }
    return;
  }
  // The whole record is checked before anything is copied, so a bad record never mixes with a good
  // one.
  if (host[kSyncSceneByte] != scModeSelect || host[kSyncCursor] > kRoomItems ||
      host[kSyncReady] > 1 || host[kSyncSides] > kHostMaxSide) {
    return;
  }
  for (int32_t m = 1; m < kMembers; ++m) {
    if (host[kSyncSides + static_cast<size_t>(m)] > kGuestMaxSide) {
      return;
    }
  }
  Sync(kSyncCursor) = host[kSyncCursor];
  const int32_t own = OwnSlot();
  // The guest keeps its own side byte and copies every other member's.
  for (int32_t m = 0; m < kMembers; ++m) {
    if (m != own && IsMember(m)) {
      Sync(kSyncSides + static_cast<size_t>(m)) = host[kSyncSides + static_cast<size_t>(m)];
    }
  }
  // A change in the host's check byte plays the menu sound once.
  if (host[kSyncCheckByte] != last_check_) {
    last_check_ = host[kSyncCheckByte];
    Sound();
  }
  // The host's press is the room's: saying ready tells the host every member goes along.
  Sync(kSyncReady) = host[kSyncReady];
}

void TQXMSLScene::FollowHost(int32_t item) {
  if (decided_ != 0) {
    return;
  }
  // The guest goes where the host went: the cursor copied last may be older than the host's
  // choice, when the host moved it just before its press and those records came late.
  Sync(kSyncCursor) = static_cast<uint8_t>(item);
  Sync(kSyncReady) = 1;
  wait_count_ = kGuestFollowFrames;
  decided_ = 1;
  Sound();
}

void TQXMSLScene::WriteOwnRecord() {
  // The cursor, the ready byte and the side bytes already live in the own record; the
  // host clears the side bytes of slots nobody holds, so no one plays from an empty slot.
  if (OwnSlot() != 0) {
    return;
  }
  for (int32_t m = 0; m < kMembers; ++m) {
    if (!IsMember(m)) {
      Sync(kSyncSides + static_cast<size_t>(m)) = kSideWatch;
    }
  }
}

void TQXMSLScene::Draw() {
  TGenScene::Draw();
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  const uint8_t choice = glb_->Net.ConnectionChoice.load();
  // Choices above ckDirect draw band 0.
  DrawBand(kBandLayer, choice <= ckDirect ? choice : 0);
  const bool english = glb_->IsEnglish();
  DrawMenuLine(
      Sjis(english ? "ＳＥＬＥＣＴ＿ＧＡＭＥ＿ＭＯＤＥ" : "げーむもーど＿を＿えらんでください"), 2,
      kTextLayer, 0, true, kHeadingVariant);
  const bool blink = cursor_ < kCursorShown;
  if (NoRecordMode == 0 && InRoom()) {
    DrawRoom(blink);
    return;
  }
  DrawOffline(english, blink);
  if constexpr (NoRecordMode == 1) {
    DrawLevels(english, blink);
  }
}

void TQXMSLScene::DrawOffline(bool english, bool blink) {
  const std::span<const TItem> items = OfflineItems();
  const std::span<const int32_t> rows = OfflineRows();
  const int32_t cursor = ModeCursor();
  // Items are placed at x 168 in English and 184 in Japanese. Team custom and change connection
  // always stand at 184.
  const int32_t mode_x = english ? 168 : 184;
  int32_t cursor_x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem item = items[i];
    const bool fixed_x = item == kItemTeamCustom || item == kItemChangeConnection;
    const int32_t x = fixed_x ? 184 : mode_x;
    const bool chosen = static_cast<int32_t>(i) == cursor;
    const TItemText& t = kItemTexts[item];
    DrawMenuText(static_cast<int32_t>(i), x, rows[i], kTextLayer,
                 Sjis(english ? t.English : t.Japanese),
                 (item != kItemTeamCustom && chosen) ? kLit : kUnlit, kRowCells);
    // For example, in English with the cursor on item 0, the arrow goes at x 160 on row 48.
    cursor_x = chosen ? x - kArrowGap : cursor_x;
  }
  // The arrow stands just left of the chosen item, whichever column it starts in.
  if (blink && services_.Painter != nullptr && cursor < static_cast<int32_t>(rows.size())) {
    services_.Painter->DrawItem(sheet::kCursorArrow, cursor_x, rows[static_cast<size_t>(cursor)],
                                kTextLayer);
  }
  walker_.Draw(art_ != nullptr ? art_->CharTextures() : nullptr);
}

void TQXMSLScene::DrawLevels(bool english, bool blink) {
  DrawMenuLine(Sjis(english ? "ＳＥＬＥＣＴ＿ＳＫＩＬＬ" : "なんいど＿を＿えらんでください"), 22,
               kTextLayer, 0, false, kHeadingVariant);
  static const char* const kEnglish[3] = {"ＥＡＳＹ", "ＮＯＲＭＡＬ", "ＨＡＲＤ"};
  static const char* const kJapanese[3] = {"やさしい", "ふつう", "むずかしい"};
  const int32_t* offset = english ? kLevelOffsetEnglish : kLevelOffsetJapanese;
  const int32_t level = Data().Options[0].ComLevel;
  for (int32_t k = 0; k < kLevelsShown; ++k) {
    DrawMenuText(kLevelRect + k, kLevelX + offset[k], kLevelY, kTextLayer,
                 Sjis(english ? kEnglish[k] : kJapanese[k]), level == k + 1 ? kLit : kUnlit,
                 kRowCells);
  }
  // A level outside the offered range draws no arrow.
  if (blink && services_.Painter != nullptr && level >= kLevelMin && level <= kLevelMax) {
    services_.Painter->DrawItem(
        sheet::kCursorArrow, kLevelX - kArrowGap + offset[level - kLevelMin], kLevelY, kTextLayer);
  }
}

void TQXMSLScene::DrawRoom(bool blink) {
  const int32_t cursor = ModeCursor();
  for (int32_t i = 0; i <= kRoomItems; ++i) {
    DrawMenuText(i, 184, kRowsRoom[i], kTextLayer, Sjis(kRoomTexts[i]), i == cursor ? kLit : kUnlit,
                 kRowCells);
  }
  TMenuPainter* paint = services_.Painter;
  if (blink && paint != nullptr && cursor <= kRoomItems) {
    paint->DrawItem(sheet::kCursorArrow, 184 - kArrowGap, kRowsRoom[cursor], kTextLayer);
  }
  DrawMenuLine(Sjis("さいど＿を＿えらんでください"), 18, kTextLayer, 0, false, kHeadingVariant);
  // Rectangles kSideRect and kSideRect + 3 are the watch and leave texts. The two click areas
  // between them are the court halves for sides 0 and 1.
  DrawMenuText(kSideRect, 192, 216, kTextLayer, Sjis("かんせん"), kUnlit, kRowCells);
  SetClickRect(kSideRect + 1, 168, 168, 88, 32);
  SetClickRect(kSideRect + 2, 256, 168, 88, 32);
  DrawMenuText(kSideRect + 3, 280, 216, kTextLayer, Sjis("へやからでる"), kUnlit, kRowCells);
  if (paint == nullptr) {
    return;
  }
  paint->DrawItem(sheet::kCourtDiagram, 168, 168, kTextLayer);
  for (int32_t m = 0; m < kMembers; ++m) {
    const uint8_t side = SideByte(m);
    // Each member's marker is placed by its side byte; bytes above 3 draw nothing.
    if (IsMember(m) && side <= kGuestMaxSide) {
      const sheet::Place marker{MarkerSourceX(m, true), sheet::kPlayerMarker0.Y, 8, 8};
      paint->DrawItem(marker, kMarkerX[side], kMarkerY[side], kTextLayer + 1);
    }
  }
}

}  // namespace qx
