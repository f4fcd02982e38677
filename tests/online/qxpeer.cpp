// A headless game peer: one room member per process, the whole game without a
// window over the real network object, glue and session events. It starts at
// the connection menu, builds a room (--host PORT, 0 for a free one) or joins
// one (--join A.B.C.D:PORT) by its menus and the scripted address page, walks
// the mode, team, versus and position selects with pad 0, plays the match with
// seeded random key words and ends after it.
//
// Usage: qxpeer --dir FOLDER (--host PORT | --join ADDR) [--seed N] [--keys N]
//               [--unpaced] [--max-frames N] [--log FILE] [--net-faults FAULTS]
//               [--drop RULE]... [--snapshot-test F] [--player-x G] [--members N] [--stdin-quit]
//               [--early-whistle W] [--phases] [--read-only-dir] [--close-at C] [--room-lines]
//               [--tool-swaps-buttons]
//               [--mark-at M] [--say-frames N] [--matches K] [--hold-at-scene S] [--hold-at F]
//               [--silence-ms N] [--hold-margin-ms M] [--room-window] [--played N] [--joins N]
//               [--withhold-last-keys N]
//        qxpeer --dir FOLDER --lobby URL (--host PORT | --lobby-guest PORT --room-port P)
//               [--name NAME] [--chat TEXT] [--room-max N] [--lock PASSWORD]
//               [--pass PASSWORD]... [--leave-after F] [--digest-pass PASSWORD]
//               [--lobby-timeout MS] [--hold-entry] [other options as above]
//
// The lobby route (--lobby): the peer logs in (its check room on PORT, which the service
// can check only in 50000..51000), says --chat once, and then the host makes a room by the
// room-create page (--room-max, --lock) on PORT, or the guest, once the lobby lists a room,
// enters it by the room-select page with each --pass in turn (the host's rooms are on port
// P); F frames into the match both leave (the debug menu's leave), go back to the title by
// the connection menu and so log out. --digest-pass (a guest; a test of the host's own check):
// the service gets the page's password, but the join's digest carries this one instead.
// --lobby-timeout MS: the lobby's requests give up after MS instead of the game's 10 s.
// --hold-entry (a guest): the room-select page prints "entry held" and waits for "go" on stdin
// before it asks the lobby to let the guest in (a test stops the lobby meanwhile).
// The lobby route ends only once the withdrawals of the requests the lobby never answered were
// answered: "withdrawals settled" (or, out of frames, "withdrawals pending N").
//
// stdout: "room port P", "scene S", "resync C", "winner W", "result HEX", "counts ...", "done";
// with --net-faults also "traffic M B" (the messages and bytes handed to the sockets so far)
// at the match's first frame of play and at the end; "snapshot-test at L" and "player-x at L"
// (the match frame counter) when a trigger first fires. Each trigger acts again on every frame
// until the host's snapshot holds this peer: --snapshot-test F asks for a snapshot from frame F
// on; --player-x G steps the own side's controlled player aside from frame G on, in play or
// after the whistle. On the lobby route also "lobby TEXT" (the lobby's lines), "rooms N lock L"
// (what the room-select page listed), "note TEXT" (a refusal the page showed), "logged in", "logged
// out", and "login failed" (back at the title after a failed login: the peer ends with 0), before
// it "login failed after N frames" (the frames the connection menu ran until the login's failure
// came). A guest whose join fails: "join failed after N frames" (the frames the connection menu ran
// while the join was on its way).
// --log: one line for each frame the match stepped, catch-up steps too, and one for each pass
// that stepped nothing (held), repeating the counter: "Loop_c scene hash mode snapshot-hash".
// --early-whistle W: at match frame W the own match's clock runs out (a late divergence whose
// whistle comes first here): "early-whistle at L". --phases: "phase P at L" at each change of
// the match phase. --read-only-dir: the program folder, where the snapshot dumps go, cannot be
// written (the dumps are on): "dump failed PATH" at the end when a dump was lost. --close-at C:
// at match frame C the main window's close request, as a player closing the window:
// "close at L", then once the close-down ended the program "closed after N frames stage S"
// and, after the saves at the close, "saved FILE" or "not saved FILE" for each file kept there.
// --room-lines: "room TEXT" for each room message the room window would show.
// --hold-at-scene S: on entering scene S the peer says "held at scene S" and runs no frame until
// stdin says "go"; --hold-at F: the same from match frame F in play ("held at L"). Its other
// threads go on meanwhile: it stays heard (its key-send thread repeats its last record), but
// steps nothing and sends no new record. --silence-ms N, --hold-margin-ms M: the room's limits
// (TLockStepLimits) instead of the game's.
// --withhold-last-keys N: the last N frames of the room's first match hand the send thread no
// key record ("keys withheld at L" at the first of them), as when the last records before the
// scene switch are all lost; a record sent again while held still goes, and the menus after it
// send as ever.
// --tool-swaps-buttons: at the connection menu the configuration file gets buttons 1 and 2
// swapped, as the configuration tool saves a player's change ("tool swapped buttons"); the
// player presses by the new keys from the room on, and at the room's first frame holds its new
// button 1 alone: "room buttons B..." gives the buttons the game read from it.
// --stdin-quit: the peer ends on "quit" or at the end of stdin; "back" on stdin has the player at
// the connection menu press button 2 once, as one who gives a waiting join up ("back"), and
// press nothing there after.
// --mark-at M: "mark at L" once the match frame counter reaches M in play (a test acts then).
// --say-frames N: "frames F" every N frames this peer ran, in any scene (a test waits on them).
// --matches K (a direct room): the peer plays K matches of the room before it ends; at the end
// of each but the last "winner W", "result HEX" and "match over N"; the frame log of the room's
// N-th match played here, N above 1, goes to FILE.N.
// At the end, "late inputs N" (match steps, catch-up steps too, that played an input which had
// not come), "older records N" (match steps that kept a member's record older than an input
// already taken from it) and "holds N frames F longest L" (the waits for a member's input: how
// many, their frames, the longest).
// "visit N" each time the peer enters a room (made or joined), the first visit being 1.
// --room-window: the game's room window beside a main window of its own (on the X server, or
// offscreen): "room window list NAME... tabs NAME:M/W..." each time what it shows changes (the
// member list, then each record tab shown with the first two values of its page: matches and
// wins). --played N: the own record says N matches played, N / 2 of them won. --joins N (a
// guest): the address page gives the room's address N times, so the peer joins again after its
// room closed, or after a join that failed. With --stdin-quit, stdin also takes "leave" (the
// window menu's leave: a host closes its room) and "shoot PREFIX" (pictures of the room window:
// PREFIX_messages.png and PREFIX_tabN.png for each record tab shown; then "shot PREFIX").
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/loop/game_devices.h"
#include "app/net/dialog_pages.h"
#include "app/net/session_host.h"
#include "app/net/settings_pages.h"
#include "app/scene/menu_sync.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_no.h"
#include "app/scene/scene_world.h"
#include "app/scenes/mode_select/mode_select_scene.h"
#include "app/shell/config_keeper.h"
#include "app/shell/game_app.h"
#include "app/shell/game_config.h"
#include "app/shell/shell_flags.h"
#include "app/support/start_data.h"
#include "data/glb_record.h"
#include "data/record_file.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "match/match_hash.h"
#include "match/match_run.h"
#include "match/player.h"
#include "match/team.h"
#include "online/direct_online_play.h"
#include "online/lobby/lobby_client.h"
#include "online/session/net_windows.h"
#include "online/transport/room_log.h"
#include "online/transport/turnq_net.h"
#include "platform/game_window.h"
#include "platform/net_faults.h"
#include "platform/paths.h"
#include "platform/room_window.h"
#include "platform/text_codec.h"
#include "sound_input/input_hub.h"
#include "sound_input/key_word.h"

namespace qx {
namespace {

constexpr int32_t kOneMinute = 1;              // the game-time index of a one-minute match
constexpr int64_t kDefaultMaxFrames = 20'000;  // a guard: a peer never runs for ever
constexpr int32_t kPressEvery = 20;            // menu frames between two presses
constexpr int32_t kJoinItemDown = 5;           // the frame of a guest's move to "join"
constexpr uint8_t kHostSide = 1;               // the mode select's side byte of side 0
constexpr uint8_t kGuestSide = 2;              // and of side 1
constexpr uint32_t kDefaultSeed = 4242;
constexpr int kKeyWordBits = 16;
constexpr int kPadButtons = 8;
constexpr int32_t kTriggerShift = 800;  // --player-x: eight pixels (1/100 pixel units)

struct TArgs {
  std::filesystem::path Dir;
  bool Host = false;
  uint16_t Port = 0;
  std::string Join;
  uint32_t Seed = kDefaultSeed;
  uint32_t Keys = 1;
  bool Paced = true;
  int64_t MaxFrames = kDefaultMaxFrames;
  std::string LogPath;
  std::string Faults;
  std::vector<std::string> Drops;
  int32_t SnapshotTestAt = -1;
  int32_t PlayerXAt = -1;
  int32_t EarlyWhistleAt = -1;
  bool Phases = false;
  bool ReadOnlyDir = false;
  int32_t CloseAt = -1;
  bool RoomLines = false;
  bool ToolSwapsButtons = false;
  int32_t MarkAt = -1;
  int64_t SayFrames = 0;     // 0: none
  int32_t Matches = 1;       // a direct room's matches played before the peer ends
  int32_t Members = 2;       // the host starts once this many are in the room
  bool StdinQuit = false;    // end on "quit" or on the end of stdin (a test's child)
  int32_t HoldAtScene = -1;  // the scene whose first frame waits for "go"
  int32_t HoldAt = -1;       // the match frame from which the peer waits for "go"
  // The first match's last frames that send no key record.
  int32_t WithholdLastKeys = 0;
  TLockStepLimits Limits;
  // The lobby route.
  std::string Lobby;                // the lobby's address; empty: a direct room
  uint16_t LobbyRoomPort = 0;       // a guest: the port of the host's rooms
  std::string Name;                 // the login name; empty: "host" or "guest"
  std::string Chat;                 // said once in the lobby
  int32_t RoomMax = 2;              // the room-create page's size
  std::string Lock;                 // the room-create page's password (empty: open)
  std::vector<std::string> Passes;  // the room-select page's passwords in turn
  int32_t LeaveAfter = -1;          // frames into the match before leaving; -1: play it out
  // A guest: the password its join's digest carries instead of the page's.
  std::optional<std::string> DigestPass;
  int64_t LobbyTimeoutMs = 0;  // 0: the game's own
  bool HoldEntry = false;      // a guest: the room page waits for "go" before its entry
  bool RoomWindow = false;     // the room window, shown and reported
  int32_t Played = -1;         // the own record's matches; -1: as the record file has it
  int32_t Joins = 1;           // a guest: the times the address page gives the address
};

constexpr char kQuit[] = "quit";
constexpr char kGo[] = "go";
constexpr char kBack[] = "back";

// The test's commands on stdin, one a line; "quit" once stdin ended.
class TCommands {
 public:
  // The next line, waiting at most `wait_ms` for one (0: only what is there now).
  std::optional<std::string> Next(int wait_ms) {
    if (const std::optional<std::string> line = TakeLine()) {
      return line;
    }
    if (ended_) {
      return kQuit;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, wait_ms) > 0) {
      std::array<char, 256> buf{};
      const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
      ended_ = n <= 0;
      buffer_.append(buf.data(), static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    return ended_ && buffer_.empty() ? std::optional<std::string>(kQuit) : TakeLine();
  }

 private:
  std::optional<std::string> TakeLine() {
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      return std::nullopt;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }
  std::string buffer_;
  bool ended_ = false;
};

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool ParseArgs(int argc, char** argv, TArgs& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (key == "--dir") {
      a.Dir = value();
    } else if (key == "--host") {
      a.Host = true;
      a.Port = static_cast<uint16_t>(std::stoul(value()));
    } else if (key == "--join") {
      a.Join = value();
    } else if (key == "--seed") {
      a.Seed = static_cast<uint32_t>(std::stoul(value()));
    } else if (key == "--keys") {
      a.Keys = static_cast<uint32_t>(std::stoul(value()));
    } else if (key == "--unpaced") {
      a.Paced = false;
    } else if (key == "--max-frames") {
      a.MaxFrames = std::stoll(value());
    } else if (key == "--log") {
      a.LogPath = value();
    } else if (key == "--net-faults") {
      a.Faults = value();
    } else if (key == "--drop") {
      a.Drops.push_back(value());
    } else if (key == "--snapshot-test") {
      a.SnapshotTestAt = std::stoi(value());
    } else if (key == "--members") {
      a.Members = std::stoi(value());
    } else if (key == "--stdin-quit") {
      a.StdinQuit = true;
    } else if (key == "--hold-at-scene") {
      a.HoldAtScene = std::stoi(value());
    } else if (key == "--hold-at") {
      a.HoldAt = std::stoi(value());
    } else if (key == "--withhold-last-keys") {
      a.WithholdLastKeys = std::stoi(value());
    } else if (key == "--silence-ms") {
      a.Limits.SilenceMs = std::stoll(value());
    } else if (key == "--hold-margin-ms") {
      a.Limits.HoldMarginMs = std::stoll(value());
    } else if (key == "--player-x") {
      a.PlayerXAt = std::stoi(value());
    } else if (key == "--early-whistle") {
      a.EarlyWhistleAt = std::stoi(value());
    } else if (key == "--phases") {
      a.Phases = true;
    } else if (key == "--read-only-dir") {
      a.ReadOnlyDir = true;
    } else if (key == "--close-at") {
      a.CloseAt = std::stoi(value());
    } else if (key == "--room-lines") {
      a.RoomLines = true;
    } else if (key == "--tool-swaps-buttons") {
      a.ToolSwapsButtons = true;
    } else if (key == "--mark-at") {
      a.MarkAt = std::stoi(value());
    } else if (key == "--say-frames") {
      a.SayFrames = std::stoll(value());
    } else if (key == "--matches") {
      a.Matches = std::stoi(value());
    } else if (key == "--lobby") {
      a.Lobby = value();
    } else if (key == "--lobby-guest") {
      a.Port = static_cast<uint16_t>(std::stoul(value()));
    } else if (key == "--room-port") {
      a.LobbyRoomPort = static_cast<uint16_t>(std::stoul(value()));
    } else if (key == "--name") {
      a.Name = value();
    } else if (key == "--chat") {
      a.Chat = value();
    } else if (key == "--room-max") {
      a.RoomMax = std::stoi(value());
    } else if (key == "--lock") {
      a.Lock = value();
    } else if (key == "--pass") {
      a.Passes.push_back(value());
    } else if (key == "--leave-after") {
      a.LeaveAfter = std::stoi(value());
    } else if (key == "--digest-pass") {
      a.DigestPass = value();
    } else if (key == "--lobby-timeout") {
      a.LobbyTimeoutMs = std::stoll(value());
    } else if (key == "--hold-entry") {
      a.HoldEntry = true;
    } else if (key == "--room-window") {
      a.RoomWindow = true;
    } else if (key == "--played") {
      a.Played = std::stoi(value());
    } else if (key == "--joins") {
      a.Joins = std::stoi(value());
    } else {
      return false;
    }
  }
  if (!a.Lobby.empty()) {
    return !a.Dir.empty() && a.Join.empty() && (a.Host || a.LobbyRoomPort != 0);
  }
  return !a.Dir.empty() && (a.Host != !a.Join.empty());
}

std::shared_ptr<platform::NetFaults> MakeFaults(const TArgs& args) {
  if (args.Faults.empty() && args.Drops.empty()) {
    return nullptr;
  }
  platform::NetFaultConfig config;
  if (!args.Faults.empty()) {
    const platform::NetFaultParse parsed = platform::ParseNetFaults(args.Faults);
    if (!parsed.ok()) {
      std::fprintf(stderr, "--net-faults: %s\n", parsed.reason.c_str());
      std::exit(2);
    }
    config = parsed.config;
  }
  auto faults = std::make_shared<platform::NetFaults>(config);
  for (const std::string& d : args.Drops) {
    const platform::NetDropRuleParse rule = platform::ParseNetDropRule(d);
    if (!rule.ok()) {
      std::fprintf(stderr, "--drop: %s\n", rule.reason.c_str());
      std::exit(2);
    }
    faults->AddDropRule(rule.rule);
  }
  return faults;
}

// The program folder: the small data pack and a configuration with the keyboard pad.
void PrepareFolder(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "run");
  test::WriteStartData(dir);
  test::WriteStartConfig(dir);
  platform::SetProgramFolder(dir);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
}

uint64_t MatchHash(TAllObTx& block, int32_t frame);

// One line of the frame log ("Loop_c scene hash mode snapshot-hash") while the match is past its
// start; whether it wrote one. A host's frames spent waiting for its members at the start move
// nothing and are not logged, nor are the steps after the room was cut (a member that ended
// first closes its connection): the match scene then steps nothing on its way out.
bool LogFrame(std::ofstream& log, TGameApp& game) {
  TAllObTx& block = *game.Scenes().World().AllObTx();
  const TGlobalVEK& glb = game.Glb();
  if (!log.is_open() || game.Scenes().CurrentSceneNo() != scMatch ||
      block.BallRec.Phase == mpStartSync || glb.Net.NetEvents.CutFlag.load() != 0) {
    return false;
  }
  const int32_t loop = glb.LDt.Loop_c.load();
  log << loop << ' ' << int{game.Scenes().CurrentSceneNo()} << ' ' << int{glb.Sync.Hash[0]} << ' '
      << int{glb.Sync.ResyncMode.load()} << ' ' << std::hex << MatchHash(block, loop) << std::dec
      << '\n';
  return true;
}

// Pad 0's word of a frame: the menus are walked by presses, the match by seeded random words.
class TAutoPilot {
 public:
  TAutoPilot(bool host, uint32_t seed, int32_t members, bool lobby)
      : host_(host), members_(members), lobby_(lobby), random_(seed) {}
  // In_step: the exchange runs (the menus past the connection menu wait for it); in_room:
  // the peer is in a room; played: the match was played; in_play: the match is being played.
  TKeyWord Word(TSceneNo scene, int64_t frame_in_scene, bool in_step, TGlobalVEK& glb, int32_t own,
                std::array<bool, kMembers> members, bool in_room, bool played, bool in_play) {
    if (lobby_ && scene == scLogin) {
      return LobbyMenuWord(frame_in_scene, glb, in_room, played);
    }
    if (scene != scLogin && !in_step) {
      return 0;  // alone in the room: wait for the other member
    }
    if (scene == scLogin && in_step) {
      // The room runs and the reset brings us back through here: a press now would reach the
      // mode select, input-delay frames later, as a ready press nobody meant.
      return 0;
    }
    if (scene == scMatch) {
      // Nothing before the whistle or after it: a player whose keys go on through the result
      // would find them, an input delay late, in the next menu.
      return in_play ? static_cast<TKeyWord>(random_() & ((1u << kKeyWordBits) - 1)) : 0;
    }
    if (scene == scLogin && !host_ && frame_in_scene == kJoinItemDown) {
      return kKeyDown;  // the guest's cursor to "join"
    }
    if (scene == scModeSelect) {
      return ModeSelectWord(frame_in_scene, OwnSyncRecord(glb, scModeSelect, 0), own, members);
    }
    if (frame_in_scene % kPressEvery != kPressEvery - 1) {
      return 0;
    }
    // The position select places everyone at once with button 3.
    return scene == scPosSelect ? ButtonBit(2) : ButtonBit(0);
  }

 private:
  // Steps to the own side (the host side 0, every guest side 1), then the ready press; the host
  // presses only once it sees every guest on its side, so it never takes a press back.
  TKeyWord ModeSelectWord(int64_t frame, TSyncRecord rec, int32_t own,
                          std::array<bool, kMembers> members) const {
    if (frame % kPressEvery != kPressEvery - 1 || own < 0 || own >= kMembers) {
      return 0;
    }
    const uint8_t target = host_ ? kHostSide : kGuestSide;
    const uint8_t side = rec[kSyncSides + static_cast<size_t>(own)];
    if (side < target) {
      return kKeyRight;
    }
    if (side > target) {
      return kKeyLeft;
    }
    if (host_ && std::count(members.begin(), members.end(), true) < members_) {
      return 0;  // the room is not full yet
    }
    if (host_ && rec[kSyncCursor] != 0) {
      return kKeyUp;  // the ready press starts the match from the first item only
    }
    for (int32_t m = 1; m < kMembers && host_; ++m) {
      if (members[static_cast<size_t>(m)] &&
          rec[kSyncSides + static_cast<size_t>(m)] != kGuestSide) {
        return 0;
      }
    }
    return rec[kSyncReady] == 0 ? ButtonBit(0) : 0;
  }

  // The connection menu of the lobby route, once logged in and out of any room: the host
  // builds a room, the guest joins one once the lobby lists one, and after the match both
  // go back to the title (which logs out). One move every kPressEvery frames.
  TKeyWord LobbyMenuWord(int64_t frame, const TGlobalVEK& glb, bool in_room, bool played) {
    if (frame == 0) {
      menu_step_ = 0;  // a new visit of the menu
    }
    const TNetEvents& events = glb.Net.NetEvents;
    if (glb.Net.LoginFailed.load() != 0) {
      // "しっぱいしました": any button goes back to the title.
      return frame % kPressEvery == kPressEvery - 1 ? ButtonBit(0) : 0;
    }
    if (glb.Net.LoggedIn.load() == 0 || events.RequestBusy.load() != 0 ||
        events.SyncCountdown.load() != 0 || in_room || frame % kPressEvery != kPressEvery - 1) {
      return 0;
    }
    if (!played && !host_ && glb.Net.LobbyRooms.load() < 1) {
      return 0;  // no room to join yet
    }
    // The build item is where the cursor starts; join is one down, back one up (it wraps).
    const TKeyWord first = played ? kKeyUp : (host_ ? ButtonBit(0) : kKeyDown);
    const TKeyWord word = menu_step_ == 0 ? first : ButtonBit(0);
    ++menu_step_;
    return word;
  }

  bool host_;
  int32_t members_;
  bool lobby_;
  std::mt19937 random_;
  int32_t menu_step_ = 0;
};

std::string Utf8(const std::string& sjis);

// The room messages the room window would show, each as "room TEXT".
void PrintRoomLines(TDirectOnlinePlay& online) {
  if (online.Net() == nullptr) {
    return;
  }
  for (const TRoomLine& line : online.Net()->Log().Take()) {
    if (line.ChatSlot == TRoomLine::kNotChat) {
      Print("room " + Utf8(line.Text));
    }
  }
}

constexpr int kHeldLookMs = 10;  // how often a held peer looks at stdin and its room messages

// Runs no frame until the test says "go": the peer's other threads go on (its key-send thread
// repeats its last record, its network thread takes what comes). False when the test said
// "quit" or closed stdin instead.
bool HoldUntilGo(TCommands& commands, TDirectOnlinePlay& online, bool room_lines) {
  while (true) {
    if (room_lines) {
      PrintRoomLines(online);
    }
    const std::optional<std::string> line = commands.Next(kHeldLookMs);
    if (line == kGo) {
      return true;
    }
    if (line == kQuit) {
      return false;
    }
  }
}

// Holds the keys of `word` as the player's configuration `cfg` names them.
void HoldKeys(TGameApp& game, TKeyWord word, const TQXCfgRec& cfg) {
  platform::KeyMouseState& keys = game.Devices().KeyMouse();
  keys.foreground.store(1);
  const TKeyWord bits[12] = {kKeyUp,       kKeyDown,     kKeyLeft,     kKeyRight,
                             ButtonBit(0), ButtonBit(1), ButtonBit(2), ButtonBit(3),
                             ButtonBit(4), ButtonBit(5), ButtonBit(6), ButtonBit(7)};
  for (int i = 0; i < 12; ++i) {
    const int code = cfg.KeyCodes[i];
    if (code > 0 && code < platform::kKeyCodeCount) {
      keys.keys[static_cast<size_t>(code)].store((word & bits[i]) != 0 ? platform::kKeyHeld : 0);
    }
  }
}

std::string TrafficLine(const platform::NetFaults& faults) {
  const platform::NetFaultCounts totals = faults.Totals();
  return "traffic " + std::to_string(totals.sent) + " " + std::to_string(totals.bytes);
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The winner and the result block of the match last played.
void PrintResult(const TGlobalVEK& glb, int32_t winner) {
  Print("winner " + std::to_string(winner));
  const auto& result = glb.Records.MatchResult;
  Print("result " + Hex(reinterpret_cast<const uint8_t*>(result.data()), sizeof(result)));
}

// The members whose inputs this peer plays (every member of the running exchange but itself).
bool PlaysInputsOf(const TGlobalVEK& glb, const TRoomNet& net, int32_t m) {
  return m != net.OwnSlot() && glb.Keys.InExchange.Has(m);
}

// Whether the step just run played an input of a member that had not come. Each pad replays its
// member's input of an input delay earlier, and the one before it as the previous word, from the
// ring of inputs taken, which reads one not there as neutral. A peer waits for every input of a
// frame before it steps it, so this never happens; the count at the end shows it.
bool SteppedWithoutAnInput(const TGlobalVEK& glb, const TRoomNet& net, TADIVEK& pads) {
  const int32_t frame = glb.LDt.Loop_c.load();
  for (int32_t m = 0; m < kMembers; ++m) {
    const int32_t played = frame - pads.LockStepPad(m).InputDelay();
    if (PlaysInputsOf(glb, net, m) &&
        (!glb.Keys.UseInputs.Has(m, played) || !glb.Keys.UseInputs.Has(m, played - 1))) {
      return true;
    }
  }
  return false;
}

// Whether the step just run kept a member's record older than an input already taken from that
// member: the record in use must be the newest that came (a guest reads from the host's how far
// ahead of the host it runs, and catches up by it).
bool SteppedOnAnOlderRecord(const TGlobalVEK& glb, const TRoomNet& net) {
  for (int32_t m = 0; m < kMembers; ++m) {
    const auto newest = static_cast<int32_t>(glb.Keys.UseRcvDtAll[static_cast<size_t>(m)].Frame);
    if (PlaysInputsOf(glb, net, m) && newest >= 0 && glb.Keys.UseInputs.Has(m, newest + 1)) {
      return true;
    }
  }
  return false;
}

// The match's fingerprint, the snapshot area left as it was.
uint64_t MatchHash(TAllObTx& block, int32_t frame) {
  // One copy for the whole run: a fresh 61 KB block every frame was much of a paced peer's work.
  static const auto kept = std::make_unique<TQXSnapshot>();
  *kept = block.Snapshot;
  block.SnapshotSave(true, frame);
  const uint64_t hash = SnapshotHash(block.Snapshot);
  block.Snapshot = *kept;
  return hash;
}

std::string Utf8(const std::string& sjis) {
  return platform::Cp932ToUtf8(sjis);
}

// The scripted pages of the lobby route: the host's room-create page, the guest's passwords
// for the room-select page (the first room each time).
void ScriptLobbyPages(const TArgs& args, TScriptedSettingsPages& pages) {
  if (args.Host) {
    pages.Creates.push_back(TRoomCreate{args.RoomMax, args.Lock});
    return;
  }
  for (const std::string& pass : args.Passes) {
    pages.Choices.push_back(TRoomChoice{0, pass});
  }
  if (args.Passes.empty()) {
    pages.Choices.push_back(TRoomChoice{0, ""});
  }
}

// Waits for a line holding "go" on stdin (made non-blocking by --stdin-quit).
void WaitForGo() {
  constexpr auto kLookEvery = std::chrono::milliseconds(10);
  std::string said;
  while (said.find("go") == std::string::npos) {
    std::array<char, 64> buf{};
    const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
    if (n == 0) {
      return;  // stdin ended: nobody will say it
    }
    if (n > 0) {
      said.append(buf.data(), static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(kLookEvery);
  }
}

// A guest's pages: with a digest password, the room-select answer, once the page's check (and
// with it the service) took the typed password, carries another one on to the join's digest,
// so that the host's check refuses an entry the service accepted; with the hold, the page waits
// for the test's "go" before its first check asks the lobby.
class TGuestPages final : public TSettingsPages {
 public:
  TGuestPages(TScriptedSettingsPages& pages, std::optional<std::string> digest_pass, bool hold)
      : pages_(pages), digest_pass_(std::move(digest_pass)), hold_(hold) {}
  std::optional<std::string> AskLoginName(std::string_view name) override {
    return pages_.AskLoginName(name);
  }
  std::optional<std::string> AskDirectAddress(
      std::string_view prefill, const std::function<bool(std::string_view)>& valid) override {
    return pages_.AskDirectAddress(prefill, valid);
  }
  std::string ClipboardText() override { return pages_.ClipboardText(); }
  std::optional<TRoomChoice> AskRoomSelect(const std::vector<TRoomRow>& rooms,
                                           const TRoomChoiceCheck& check,
                                           const TRoomListRefresh& refresh) override {
    if (hold_ && !pages_.Choices.empty()) {
      hold_ = false;
      Print("entry held");
      WaitForGo();
    }
    std::optional<TRoomChoice> choice = pages_.AskRoomSelect(rooms, check, refresh);
    if (choice && digest_pass_) {
      choice->Password = *digest_pass_;
    }
    return choice;
  }
  std::optional<TRoomCreate> AskRoomCreate() override { return pages_.AskRoomCreate(); }

 private:
  TScriptedSettingsPages& pages_;
  std::optional<std::string> digest_pass_;
  bool hold_;
};

// What the room-select pages listed and refused since the last call.
void PrintPages(TScriptedSettingsPages& pages) {
  while (!pages.RoomsShown.empty()) {
    const std::vector<TRoomRow>& rooms = pages.RoomsShown.front();
    Print("rooms " + std::to_string(rooms.size()) + " lock " +
          (rooms.empty() ? std::string("-") : Utf8(rooms.front().Lock)));
    pages.RoomsShown.pop_front();
  }
  while (!pages.Notes.empty()) {
    Print("note " + Utf8(pages.Notes.front()));
    pages.Notes.pop_front();
  }
}

constexpr size_t kButton1Key = 4;  // the configuration's key codes: four directions, then buttons
constexpr size_t kButton2Key = 5;

// The configuration tool's save of a player who swapped buttons 1 and 2; the record saved.
TQXCfgRec ToolSwapsButtons() {
  TCfgLoad stored = LoadConfigFileAsStored();
  std::swap(stored.Cfg.KeyCodes[kButton1Key], stored.Cfg.KeyCodes[kButton2Key]);
  const platform::FileResult saved = SaveConfigFile(stored.Cfg);
  Print(saved.ok() ? "tool swapped buttons" : "tool failed " + saved.reason);
  return stored.Cfg;
}

// The snapshot dumps a resync writes beside the program.
constexpr std::array<const char*, 4> kDumpNames = {"save0.vek", "save1.vek", "load2.vek",
                                                   "load3.vek"};
// The files the game keeps in its data folder when it closes: the configuration, the options
// and the player record.
constexpr char kOptionFileName[] = "data\\qxoption.vek";
constexpr std::array<const char*, 3> kClosingSaves = {kConfigFile, kOptionFileName,
                                                      kRecordFileName};

// The program folder made one that cannot be written. Where its permissions do not stop this
// process (a run as root), every dump's name is taken by a folder, which no file replaces.
void MakeFolderReadOnly(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  constexpr fs::perms kWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(dir, kWrite, fs::perm_options::remove);
  const fs::path probe = dir / "write-probe";
  if (!std::ofstream(probe)) {
    Print("read-only by its permissions");
    return;
  }
  fs::remove(probe);
  for (const char* name : kDumpNames) {
    fs::create_directories(dir / name);
  }
  Print("read-only where the dumps go");
}

// Each file the close keeps: saved once the close was asked for, or not.
void PrintClosingSaves(std::filesystem::file_time_type asked) {
  for (const char* name : kClosingSaves) {
    const std::filesystem::path file = platform::DataPath(name);
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    Print((!ec && written >= asked ? "saved " : "not saved ") + file.filename().string());
  }
}

// The game's glue, but for the last frames of the room's first match, which hand the send thread
// no key record but when held.
class TLastKeysWithheld final : public TLockStepGlue {
 public:
  TLastKeysWithheld(std::unique_ptr<TLockStepGlue> glue, TSessionHost& host, int32_t frames)
      : glue_(std::move(glue)), host_(host), frames_(frames) {}
  void CopyNetKeys() override { glue_->CopyNetKeys(); }
  void HandleSyncState() override { glue_->HandleSyncState(); }
  bool CheckResync() override { return glue_->CheckResync(); }
  int32_t MemberWaitedFor() override { return glue_->MemberWaitedFor(); }
  // A peer held in those frames still sends its record again: the others may be waiting for the
  // inputs it relays, and a peer whose every record is lost while both wait is another case
  // (the resend while held is there for it).
  void HeldPass() override { glue_->HeldPass(); }
  void SendSceneSync() override {
    if (!Withheld()) {
      glue_->SendSceneSync();
    }
  }
  void SetHostLagWords(const std::array<int16_t, kMembers>& words) override {
    glue_->SetHostLagWords(words);
  }

 private:
  // Whether this frame's records are withheld: from the step `frames_` before the match's end
  // (its result time over) to the match scene's last.
  bool Withheld() {
    const bool in_match = host_.CurrentSceneNo() == scMatch;
    done_ = done_ || (withheld_ && !in_match);
    const TQXBallRec& ball = host_.AllObTx().BallRec;
    const bool last_frames = in_match && !done_ && ball.Phase >= mpResult &&
                             ball.SinceWhistle > kMatchOverFrames - frames_;
    if (last_frames && !withheld_) {
      Print("keys withheld at " + std::to_string(host_.Glb().LDt.Loop_c.load()));
    }
    withheld_ = withheld_ || last_frames;
    return last_frames;
  }

  std::unique_ptr<TLockStepGlue> glue_;
  TSessionHost& host_;
  const int32_t frames_;
  bool withheld_ = false;  // the first match's last frames began
  bool done_ = false;      // and that match is over
};

// The game's online play, whose glue withholds the first match's last key records.
class TLastKeysWithheldPlay final : public TOnlinePlay {
 public:
  TLastKeysWithheldPlay(TDirectOnlinePlay& play, int32_t frames) : play_(play), frames_(frames) {}
  std::unique_ptr<TPeerNet> MakeNet(TGlobalVEK& glb) override { return play_.MakeNet(glb); }
  std::unique_ptr<TLockStepGlue> MakeGlue(TPeerNet& net, TSessionHost& host) override {
    return std::make_unique<TLastKeysWithheld>(play_.MakeGlue(net, host), host, frames_);
  }
  std::unique_ptr<TSessionDispatcher> MakeDispatcher(TPeerNet& net, TSessionHost& host) override {
    return play_.MakeDispatcher(net, host);
  }
  void SetLobbyAddress(std::string address) override { play_.SetLobbyAddress(std::move(address)); }
  void UseMainWindow(platform::GameWindow& window) override { play_.UseMainWindow(window); }
  TSubWindows* SubWindows() override { return play_.SubWindows(); }

 private:
  TDirectOnlinePlay& play_;
  const int32_t frames_;
};

// The frames this peer held for a member's input, counted in runs.
class THolds {
 public:
  void Frame(bool held) {
    if (held) {
      ++frames_;
      longest_ = std::max(longest_, ++run_);
      count_ += run_ == 1 ? 1 : 0;
    } else {
      run_ = 0;
    }
  }
  std::string Line() const {
    return "holds " + std::to_string(count_) + " frames " + std::to_string(frames_) + " longest " +
           std::to_string(longest_);
  }

 private:
  int64_t count_ = 0;
  int64_t frames_ = 0;
  int64_t longest_ = 0;
  int64_t run_ = 0;
};

// Runs frames until the lobby answered the withdrawal of every request it left unanswered, at
// most Frames of them (a game goes on sending them in the background; a test's peer waits).
void SettleWithdrawals(TGameApp& game, const TDirectOnlinePlay& online, int64_t frames) {
  const TLobbyClient* lobby = online.Lobby();
  while (lobby != nullptr && lobby->PendingWithdrawals() > 0 && frames-- > 0) {
    game.RunFramesInline(1);
  }
  const size_t pending = lobby != nullptr ? lobby->PendingWithdrawals() : 0;
  Print(pending == 0 ? "withdrawals settled" : "withdrawals pending " + std::to_string(pending));
}

// --room-window: the Qt application and the main window the room window is placed by; both
// outlive the game, whose dispatcher owns the room window.
struct TWindowed {
  TWindowed(int& argc, char** argv) : gui(argc, argv) {}
  platform::GuiApp gui;
  platform::GameWindow main;
};

constexpr int kMessagesPage = 0;
constexpr int kMembersPage = 1;
constexpr size_t kMatchesValue = 0;  // the record page's values: matches, then wins
constexpr size_t kWinsValue = 1;

// The window's queued changes carried out and its layout done.
void LetWindowsRun() {
  QApplication::processEvents();
}

// What the room window shows: its member list, then each record tab shown with its matches and
// wins. Each tab is selected to read its page; the first is selected again, as the window
// selects it whenever its members change.
std::string RoomWindowLine(platform::RoomWindow& room) {
  std::string line = "room window list";
  for (const std::string& name : room.MemberNames()) {
    line += " " + name;
  }
  line += " tabs";
  const std::vector<std::string> names = room.MemberTabNames();
  const std::vector<bool> shown = room.MemberTabsShown();
  for (size_t i = 0; i < names.size() && i < shown.size(); ++i) {
    if (!shown[i]) {
      continue;
    }
    room.ShowMemberTab(static_cast<int>(i));
    const std::vector<std::string> values = room.RecordValues();
    line += " " + names[i] + ":" + values.at(kMatchesValue) + "/" + values.at(kWinsValue);
  }
  room.ShowMemberTab(0);
  return line;
}

// Pictures of the room window: its messages page, and its members page with each record tab
// shown selected in turn.
void ShootRoomWindow(platform::RoomWindow& room, const std::string& prefix) {
  const auto save = [&](const std::string& name) {
    LetWindowsRun();
    const bool saved = room.Window()->grab().save(QString::fromStdString(prefix + name));
    Print((saved ? "saved " : "not saved ") + prefix + name);
  };
  room.ShowPage(kMessagesPage);
  save("_messages.png");
  room.ShowPage(kMembersPage);
  const std::vector<bool> shown = room.MemberTabsShown();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]) {
      room.ShowMemberTab(static_cast<int>(i));
      save("_tab" + std::to_string(i) + ".png");
    }
  }
  room.ShowMemberTab(0);
  Print("shot " + prefix);
}

// A line from stdin other than "quit" (--stdin-quit).
void TakeCommand(const std::string& line, TGameApp& game, platform::RoomWindow* room) {
  constexpr std::string_view kShoot = "shoot ";
  if (line == "leave") {
    Print("leave");
    game.LeaveRoom();
  } else if (line.starts_with(kShoot) && room != nullptr) {
    ShootRoomWindow(*room, line.substr(kShoot.size()));
  }
}

int Run(const TArgs& args, int& argc, char** argv) {
  std::unique_ptr<TWindowed> windowed;
  if (args.RoomWindow) {
    windowed = std::make_unique<TWindowed>(argc, argv);
  }
  PrepareFolder(args.Dir);
  const bool lobby = !args.Lobby.empty();
  TDirectOnlinePlay::TOptions options;
  options.Room.RoomPort = args.Port;
  options.Faults = MakeFaults(args);
  options.Limits = args.Limits;
  options.LobbyRoomPort = lobby && !args.Host ? args.LobbyRoomPort : args.Port;
  options.LobbyLines = [](const std::string& line) { Print("lobby " + Utf8(line)); };
  options.LobbyCounts = [](size_t players, size_t rooms) {
    Print("lobby lists " + std::to_string(players) + " " + std::to_string(rooms));
  };
  if (args.LobbyTimeoutMs > 0) {
    options.LobbyLimits.total_ms = args.LobbyTimeoutMs;
  }
  TDirectOnlinePlay online(options);
  online.SetLobbyAddress(args.Lobby);
  if (windowed != nullptr) {
    online.UseMainWindow(windowed->main);
  }
  TScriptedSettingsPages pages;
  if (lobby) {
    ScriptLobbyPages(args, pages);
  } else if (!args.Host) {
    for (int32_t i = 0; i < args.Joins; ++i) {
      pages.Addresses.push_back(args.Join);
    }
  }
  TGameAppConfig config;
  // The close goes through the shell's own steps: the configuration file kept as it does.
  TConfigKeeper cfg_file;
  bool program_ended = false;
  if (args.CloseAt >= 0) {
    const TCfgLoad cfg = cfg_file.Load();
    if (cfg.ok()) {
      config.Cfg = cfg.Cfg;
    }
    config.CfgFile = &cfg_file;
    config.EndProgram = [&program_ended] { program_ended = true; };
  }
  config.Pacing = args.Paced ? TPacing::kPaced : TPacing::kUnpaced;
  config.SessionSeed = args.Seed;
  config.Online = &online;
  TLastKeysWithheldPlay withheld(online, args.WithholdLastKeys);
  if (args.WithholdLastKeys > 0) {
    config.Online = &withheld;
  }
  TGuestPages guest_pages(pages, args.DigestPass, args.HoldEntry);
  config.Pages =
      args.DigestPass || args.HoldEntry ? static_cast<TSettingsPages*>(&guest_pages) : &pages;
  auto app = std::make_unique<TGameApp>(config);
  TGameApp& game = *app;
  if (!game.Start()) {
    std::fprintf(stderr, "start failed: %s\n", game.Error().c_str());
    return 1;
  }
  TGlobalVEK& glb = game.Glb();
  TAllObTx& block = *game.Scenes().World().AllObTx();
  block.WriteDumps = false;
  ApplyLoginName(glb, !args.Name.empty() ? args.Name : (args.Host ? "host" : "guest"));
  if (args.Played >= 0) {
    glb.Records.OwnRecord.Totals[kTotalMatches] = static_cast<uint32_t>(args.Played);
    glb.Records.OwnRecord.Totals[kTotalWins] = static_cast<uint32_t>(args.Played / 2);
    glb.ResetMemberRecords();  // the own record in the host's slot, as the game keeps it offline
  }
  platform::RoomWindow* const room_window =
      online.Windows() != nullptr ? &online.Windows()->Room() : nullptr;
  std::string room_window_line;
  int32_t visits = 0;
  bool in_visit = false;
  glb.Net.ConnectionChoice.store(lobby ? ckLobby : ckDirect);
  game.ResetGame(false, true, scLogin);

  std::ofstream log;
  if (!args.LogPath.empty()) {
    log.open(args.LogPath);
  }
  // Every step the frame loop runs, catch-up and lag steps too, logs its frame and is checked
  // against the inputs and records it played.
  int32_t steps_logged = 0;
  int64_t late_frames = 0;
  int64_t older_records = 0;
  game.Scenes().SetAfterStep([&] {
    steps_logged += LogFrame(log, game) ? 1 : 0;
    const TRoomNet* net = online.Net();
    if (net == nullptr || !net->IsActive() || glb.Keys.LockStepOn.load() == 0 ||
        game.Scenes().CurrentSceneNo() != scMatch) {
      return;
    }
    late_frames += SteppedWithoutAnInput(glb, *net, game.Devices().Hub()) ? 1 : 0;
    older_records += SteppedOnAnOlderRecord(glb, *net) ? 1 : 0;
  });
  int32_t matches_over = 0;
  if (args.ReadOnlyDir) {
    block.WriteDumps = true;
    MakeFolderReadOnly(args.Dir);
  }
  TAutoPilot pilot(args.Host, args.Keys, args.Members, lobby);
  TSceneNo last_scene = 0xFF;
  int64_t in_scene = 0;
  bool played = false;
  bool reached_match = false;  // the lobby route leaves the match before it ends
  bool logged_in = false;
  bool login_failed = false;
  bool chatted = false;
  bool left = false;
  int64_t match_frames = 0;
  int32_t last_match_frame = -1;  // the frame counter at the last pass in the match
  bool room_told = false;
  bool snapshot_done = false;
  int32_t asked_at = -1;  // the frame counter at the last snapshot request
  bool shift_done = false;
  int32_t shifted_at = -1;  // the frame counter at the last step aside
  bool whistle_done = false;
  int32_t phase = -1;
  bool close_asked = false;
  int64_t close_frames = 0;
  std::filesystem::file_time_type close_time;
  uint32_t resyncs = 0;
  std::optional<TQXCfgRec> tool_keys;  // what the tool saved, once it has run
  bool room_probed = false;
  bool marked = false;
  int64_t join_frames = 0;  // the connection menu's frames while a join was asked
  bool join_failed = false;
  THolds holds;
  int32_t winner = -1;
  TCommands commands;
  bool scene_held = false;
  bool frame_held = false;
  bool back_asked = false;  // the test said "back"
  bool gave_up = false;     // and button 2 was pressed at the connection menu
  for (int64_t frame = 0; frame < args.MaxFrames; ++frame) {
    if (args.SayFrames > 0 && frame % args.SayFrames == 0) {
      Print("frames " + std::to_string(frame));
    }
    const std::optional<std::string> said = args.StdinQuit ? commands.Next(0) : std::nullopt;
    if (said == kQuit) {
      Print("quit");
      return 0;  // the caller ends the peer: a normal end
    }
    if (said) {
      TakeCommand(*said, game, room_window);
    }
    if ((glb.Net.NetEvents.InRoom.load() != 0) != in_visit) {
      in_visit = !in_visit;
      if (in_visit) {
        Print("visit " + std::to_string(++visits));
      }
    }
    back_asked = back_asked || said == kBack;
    if (!login_failed && glb.Net.LoginFailed.load() != 0) {
      Print("login failed after " + std::to_string(in_scene) + " frames");
    }
    login_failed = login_failed || glb.Net.LoginFailed.load() != 0;
    const TNetEvents& events = glb.Net.NetEvents;
    if (!args.Host && !join_failed && events.RequestFailed.load() != 0 && join_frames > 0) {
      Print("join failed after " + std::to_string(join_frames) + " frames");
    }
    join_failed = join_failed || (join_frames > 0 && events.RequestFailed.load() != 0);
    join_frames += !args.Host && !join_failed && events.RequestBusy.load() != 0 &&
                           glb.Net.Request.Create.load() == 0 &&
                           game.Scenes().CurrentSceneNo() == scLogin
                       ? 1
                       : 0;
    if (lobby && (glb.Net.LoggedIn.load() != 0) != logged_in) {
      logged_in = !logged_in;
      Print(logged_in ? "logged in" : "logged out");
    }
    const TSceneNo scene = game.Scenes().CurrentSceneNo();
    if (scene != last_scene) {
      Print("scene " + std::to_string(scene));
      if (played && last_scene == scMatch && !lobby && !close_asked &&
          ++matches_over >= args.Matches) {
        break;  // the last match is over
      }
      if (played && last_scene == scMatch && !lobby && !close_asked) {
        PrintResult(glb, winner);
        Print("match over " + std::to_string(matches_over));
        if (log.is_open()) {
          log.close();
          log.open(args.LogPath + "." + std::to_string(matches_over + 1));
        }
      }
      if (reached_match && scene == scTitle && lobby) {
        break;  // back at the title: logged out
      }
      if (login_failed && scene == scTitle && lobby) {
        SettleWithdrawals(game, online, args.MaxFrames - frame);
        Print("login failed");
        return 0;  // back at the title after a failed login, as asked
      }
      last_scene = scene;
      in_scene = 0;
      if (scene == args.HoldAtScene && !scene_held) {
        scene_held = true;
        Print("held at scene " + std::to_string(scene));
        if (!HoldUntilGo(commands, online, args.RoomLines)) {
          Print("quit");
          return 0;
        }
      }
    }
    if (logged_in && !chatted && !args.Chat.empty() && online.Lobby() != nullptr) {
      online.Lobby()->SendLobbyChat(args.Chat);
      chatted = true;
    }
    PrintPages(pages);
    if (scene != scMatch && block.Env.SceneData != nullptr) {
      block.Env.SceneData->Opt().GameTime = kOneMinute;
    }
    std::array<bool, kMembers> members{};
    for (int32_t m = 0; m < kMembers && online.Net() != nullptr; ++m) {
      members[static_cast<size_t>(m)] = online.Net()->IsMember(m);
    }
    const bool in_room = online.Net() != nullptr && online.Net()->IsActive();
    if (args.ToolSwapsButtons && !tool_keys && scene == scLogin) {
      tool_keys = ToolSwapsButtons();
    }
    const bool room_visit = glb.Net.NetEvents.InRoom.load() != 0;
    const bool probe = tool_keys && room_visit && !room_probed;
    TKeyWord word =
        pilot.Word(scene, in_scene++, glb.Keys.LockStepOn.load() != 0, glb,
                   online.Net() != nullptr ? online.Net()->OwnSlot() : 0, members, in_room,
                   reached_match, scene == scMatch && game.Scenes().IsNetMatchPlaying());
    word = probe ? ButtonBit(0) : word;
    if (back_asked && scene == scLogin) {
      word = gave_up ? 0 : ButtonBit(1);
      if (!gave_up) {
        Print("back");
      }
      gave_up = true;
    }
    HoldKeys(game, word, tool_keys && room_visit ? *tool_keys : glb.Config.CfgData);
    reached_match = reached_match || scene == scMatch;
    // Frames the match stepped, not passes of this loop: a pass held for a member's input or a
    // host waiting at the start moves no frame, and a loaded machine holds many.
    const int32_t stepped = glb.LDt.Loop_c.load();
    match_frames += scene == scMatch && stepped != last_match_frame ? 1 : 0;
    last_match_frame = scene == scMatch ? stepped : -1;
    if (scene == scMatch && args.LeaveAfter >= 0 && !left && match_frames > args.LeaveAfter) {
      Print("leave");
      game.LeaveRoom();
      left = true;
    }
    const int32_t loop = glb.LDt.Loop_c.load();
    if (scene == scMatch && block.BallRec.Phase != mpStartSync) {
      winner = block.BallRec.Winner;
    }
    if (scene == scMatch && game.Scenes().IsNetMatchPlaying()) {
      if (!played && options.Faults != nullptr) {
        Print(TrafficLine(*options.Faults));
      }
      played = true;
      if (args.HoldAt >= 0 && !frame_held && loop >= args.HoldAt) {
        frame_held = true;
        Print("held at " + std::to_string(loop));
        if (!HoldUntilGo(commands, online, args.RoomLines)) {
          Print("quit");
          return 0;
        }
      }
      if (args.MarkAt >= 0 && !marked && loop >= args.MarkAt) {
        marked = true;
        Print("mark at " + std::to_string(loop));
      }
      if (args.SnapshotTestAt >= 0 && !snapshot_done && loop >= args.SnapshotTestAt &&
          loop != asked_at && glb.Sync.ResyncMode.load() == kResyncNone) {
        // The request goes out in one key record, and a datagram may be lost or overtaken
        // before the host compares it: it is asked again on every frame until the host's
        // snapshot holds this peer.
        glb.Sync.SnapshotTest.store(1);
        if (asked_at < 0) {
          Print("snapshot-test at " + std::to_string(loop));
        }
        asked_at = loop;
      }
      if (args.EarlyWhistleAt >= 0 && !whistle_done && loop >= args.EarlyWhistleAt) {
        block.BallRec.TimeLeft = 1;  // the clock's next step blows the whistle
        whistle_done = true;
        Print("early-whistle at " + std::to_string(loop));
      }
      if (args.CloseAt >= 0 && !close_asked && loop >= args.CloseAt) {
        close_asked = true;
        close_time = std::filesystem::file_time_type::clock::now();
        Print("close at " + std::to_string(loop));
        if (game.RequestClose()) {
          Print("closed at once");
          return 1;
        }
      }
    }
    if (scene == scMatch && played && args.PlayerXAt >= 0 && !shift_done &&
        loop >= args.PlayerXAt && loop != shifted_at && glb.Sync.ResyncMode.load() == kResyncNone) {
      // The per-frame hash covers each side's controlled player, but the match may put a
      // player back in its place or hand control on in the next step, so one step aside may
      // never reach a hash: the controlled player steps aside on every frame until the host's
      // snapshot holds this peer (which takes every step back).
      TQXTeam& team = block.AllObj->Team(0);
      const int32_t c = team.Rec().Controlled < 0 ? 0 : team.Rec().Controlled;
      team.Player(c).Pos->X += kTriggerShift;
      if (shifted_at < 0) {
        Print("player-x at " + std::to_string(loop));
      }
      shifted_at = loop;
    }
    shift_done = shift_done || (shifted_at >= 0 && glb.Sync.ResyncMode.load() == kResyncHeld);
    if (!snapshot_done && asked_at >= 0 && glb.Sync.ResyncMode.load() == kResyncHeld) {
      snapshot_done = true;
      glb.Sync.SnapshotTest.store(0);  // answered: a request still unsent would ask again
    }
    const bool in_play = scene == scMatch && block.BallRec.Phase != mpStartSync &&
                         glb.Sync.ResyncMode.load() != kResyncHeld;
    steps_logged = 0;
    game.RunFramesInline(1);
    // A frame of the match that moved neither the counter nor a snapshot waited for an input.
    holds.Frame(in_play && game.Scenes().CurrentSceneNo() == scMatch &&
                glb.Sync.ResyncMode.load() != kResyncHeld && glb.LDt.Loop_c.load() == loop);
    if (args.Phases && game.Scenes().CurrentSceneNo() == scMatch && block.BallRec.Phase != phase) {
      phase = block.BallRec.Phase;
      Print("phase " + std::to_string(phase) + " at " + std::to_string(glb.LDt.Loop_c.load()));
    }
    if (probe) {
      room_probed = true;
      const TKeyWord read = game.Devices().Hub().LocalPad(0).CurrentWord();
      std::string held;
      for (int b = 0; b < kPadButtons; ++b) {
        held += (read & ButtonBit(b)) != 0 ? " " + std::to_string(b + 1) : "";
      }
      Print("room buttons" + held);
    }
    close_frames += close_asked ? 1 : 0;
    if (args.RoomLines) {
      PrintRoomLines(online);
    }
    if (room_window != nullptr) {
      LetWindowsRun();
      if (std::string line = RoomWindowLine(*room_window); line != room_window_line) {
        room_window_line = std::move(line);
        Print(room_window_line);
      }
    }
    if (program_ended) {
      break;
    }
    if (!room_told && online.Net() != nullptr && online.Net()->IsActive() && args.Host &&
        (!lobby || glb.Net.LoggedIn.load() != 0) && glb.Net.NetEvents.InRoom.load() != 0) {
      Print("room port " + std::to_string(online.Net()->RoomPort()));
      room_told = true;
    }
    if (glb.Sync.ResyncCount.load() != resyncs) {
      resyncs = glb.Sync.ResyncCount.load();
      Print("resync " + std::to_string(resyncs));
    }
    // A pass that stepped nothing (held for an input or by a snapshot) logs where it stands.
    if (steps_logged == 0) {
      LogFrame(log, game);
    }
    if (glb.ErrFlag.load() != 0) {
      Print("error");
      return 1;
    }
  }
  if (close_asked) {
    Print("closed after " + std::to_string(close_frames) + " frames stage " +
          std::to_string(game.Flags().ExitStage.load()));
    if (!program_ended) {
      return 1;
    }
    std::string reason;
    cfg_file.Save(glb.Config.CfgData, &reason);
    app.reset();  // the game saves the options and the player record as it goes
    PrintClosingSaves(close_time);
    Print("done");
    return 0;
  }
  if (!block.LastDumpFailure.empty()) {
    Print("dump failed " + block.LastDumpFailure);
  }
  glb.SaveConnectLog();  // the room's text log beside the program, for whoever reads the run
  Print("late inputs " + std::to_string(late_frames));
  Print("older records " + std::to_string(older_records));
  Print(holds.Line());
  PrintResult(glb, winner);
  if (options.Faults != nullptr) {
    Print("counts " + options.Faults->CountsLine());
    Print(TrafficLine(*options.Faults));
  }
  if (lobby) {
    SettleWithdrawals(game, online, args.MaxFrames);
  }
  const bool ended = lobby ? reached_match && glb.Net.LoggedIn.load() == 0 : played;
  Print(ended ? "done" : (played ? "still logged in" : "no match"));
  return ended ? 0 : 1;
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  qx::TArgs args;
  if (!qx::ParseArgs(argc, argv, args)) {
    std::fprintf(stderr,
                 "usage: qxpeer --dir FOLDER (--host PORT | --join A.B.C.D:PORT) [options]\n"
                 "       qxpeer --dir FOLDER --lobby URL (--host PORT | --lobby-guest PORT "
                 "--room-port P) [options]\n");
    return 2;
  }
  return qx::Run(args, argc, argv);
}
