// The mode select: offline the game modes (tournament, one-to-one, watch), the
// options and, by edition, the computer's level or the team-custom and
// change-connection items, with the menu walker crossing the screen and
// jumping when the microphone hears something loud; inside a network room the
// room menu (multiplayer match, options, leave) and a side choice for every
// member, kept in step with the other members through the menu-sync records.
#pragma once

#include <cstdint>

#include "app/scene/base_scene.h"
#include "app/scene/menu_walker.h"

namespace qx {

class TDIVEK;
class TMatchSceneArt;
class TRoomNet;
class TSceneData;

// Bytes of the mode select's sync record (the rest of the record is the menu-sync
// area's: the sender's scene and the check byte): the mode cursor, the ready byte
// and the side bytes of members 0..3 (0 watch, 1 side 0, 2 side 1, 3 leave).
inline constexpr size_t kSyncCursor = 0;
inline constexpr size_t kSyncReady = 1;
inline constexpr size_t kSyncSides = 2;

class TQXMSLScene final : public TBaseScene {
 public:
  // Art and Room may be null (nothing but text drawn; never in a room).
  TQXMSLScene(const TSceneLinks& links, const TMenuServices& services, TMatchSceneArt* art,
              const TRoomNet* room = nullptr);

  void Enter() override;
  void Step() override;
  void Draw() override;

  // The mode cursor (an item of the shown menu).
  int32_t ModeCursor() const;
  // The side byte of member m (0..3).
  uint8_t SideByte(int32_t member) const;
  // The microphone runs (from the first frame until a confirm or leaving).
  bool MicOpen() const { return mic_open_; }

 private:
  bool InRoom() const;
  bool Online() const;
  int32_t OwnSlot() const;
  bool IsMember(int32_t member) const;
  int32_t MemberCount() const;
  int32_t LastItem() const;
  TSceneData& Data() const;
  uint8_t& Sync(size_t byte) const;
  void Sound();
  void StartMic();
  void StopMic();

  void StepInput(TDIVEK* pad);
  void StepLevel(TDIVEK* pad);
  void StepSides();
  bool StepMouseItems();
  void Confirm();
  void ConfirmAction();
  void ConfirmOffline(int32_t item);
  void ConfirmRoom(int32_t item);
  bool SidesFilled() const;

  void ApplyPeerRecords();
  void ApplyGuestRecords();
  void ApplyHostRecord();
  void FollowHost(int32_t item);
  void WriteOwnRecord();

  void DrawOffline(bool english, bool blink);
  void DrawRoom(bool blink);
  void DrawLevels(bool english, bool blink);

  TMatchSceneArt* art_;
  const TRoomNet* room_;
  TQXOPCHMover walker_;
  bool mic_open_ = false;
  uint8_t last_check_ = 0;  // the host's check byte last seen (guest)
};

}  // namespace qx
