// A headless game peer: one room member per process, the whole game without a
// window over the real network object, glue and session events. It starts at
// the connection menu, builds a room (--host PORT, 0 for a free one) or joins
// one (--join A.B.C.D:PORT) by its menus and the scripted address page, walks
// the mode, team, versus and position selects with pad 0, plays the match with
// seeded random key words and ends after it.
//
// Usage: qxpeer --dir FOLDER (--host PORT | --join ADDR) [--seed N] [--keys N]
//               [--unpaced] [--max-frames N] [--log FILE] [--net-faults FAULTS]
//               [--drop RULE]... [--mirror-test F] [--ball-x G]
//
// stdout: "room port P", "scene S", "resync C", "result HEX", "counts ...", "done"; with
// --net-faults also "traffic M B" (the messages and bytes handed to the sockets so far) at the
// match's first frame of play and at the end; "mirror-test at L" and "ball-x at L" (the match
// frame counter) when a trigger fires.
// --log: one line a frame: "Loop_c scene hash mode snapshot-hash".
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/loop/game_devices.h"
#include "app/net/dialog_pages.h"
#include "app/net/settings_pages.h"
#include "app/scene/menu_sync.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_no.h"
#include "app/scene/scene_world.h"
#include "app/scenes/mode_select/mode_select_scene.h"
#include "app/shell/game_app.h"
#include "app/shell/game_config.h"
#include "app/support/start_data.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "match/match_hash.h"
#include "online/online_play.h"
#include "online/transport/turnq_net.h"
#include "platform/net_faults.h"
#include "platform/paths.h"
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
  int32_t MirrorTestAt = -1;
  int32_t BallXAt = -1;
  bool StdinQuit = false;  // end on "quit" or on the end of stdin (a test's child)
};

// True once stdin said "quit" or ended (read without waiting).
bool QuitAsked() {
  std::array<char, 256> buf{};
  const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
  if (n == 0) {
    return true;
  }
  return n > 0 && std::string_view(buf.data(), static_cast<size_t>(n)).find("quit") !=
                      std::string_view::npos;
}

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
    } else if (key == "--mirror-test") {
      a.MirrorTestAt = std::stoi(value());
    } else if (key == "--stdin-quit") {
      a.StdinQuit = true;
    } else if (key == "--ball-x") {
      a.BallXAt = std::stoi(value());
    } else {
      return false;
    }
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

// Pad 0's word of a frame: the menus are walked by presses, the match by seeded random words.
class TAutoPilot {
 public:
  TAutoPilot(bool host, uint32_t seed) : host_(host), random_(seed) {}
  // In_step: the exchange runs (the menus past the connection menu wait for it).
  TKeyWord Word(TSceneNo scene, int64_t frame_in_scene, bool in_step, TGlobalVEK& glb,
                int32_t own) {
    if (scene != scLogin && !in_step) {
      return 0;  // alone in the room: wait for the other member
    }
    if (scene == scMatch) {
      return static_cast<TKeyWord>(random_() & ((1u << kKeyWordBits) - 1));
    }
    if (scene == scLogin && !host_ && frame_in_scene == kJoinItemDown) {
      return kKeyDown;  // the guest's cursor to "join"
    }
    if (scene == scModeSelect) {
      return ModeSelectWord(frame_in_scene, OwnSyncRecord(glb, scModeSelect, 0), own);
    }
    if (frame_in_scene % kPressEvery != kPressEvery - 1) {
      return 0;
    }
    // The position select places everyone at once with button 3.
    return scene == scPosSelect ? ButtonBit(2) : ButtonBit(0);
  }

 private:
  // Steps to the own side (the host side 0, a guest side 1), then the ready press; the host
  // presses only once it sees every guest on its side, so it never takes a press back.
  TKeyWord ModeSelectWord(int64_t frame, TSyncRecord rec, int32_t own) const {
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
    if (host_ && rec[kSyncSides + 1] != kGuestSide) {
      return 0;
    }
    return rec[kSyncReady] == 0 ? ButtonBit(0) : 0;
  }

  bool host_;
  std::mt19937 random_;
};

void HoldKeys(TGameApp& game, TKeyWord word) {
  platform::KeyMouseState& keys = game.Devices().KeyMouse();
  keys.foreground.store(1);
  const TQXCfgRec& cfg = game.Glb().Config.CfgData;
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

// The match's fingerprint, the snapshot area left as it was.
uint64_t MatchHash(TAllObTx& block, int32_t frame) {
  const auto kept = std::make_unique<TQXSnapshot>(block.Snapshot);
  block.SnapshotSave(true, frame);
  const uint64_t hash = SnapshotHash(block.Snapshot);
  block.Snapshot = *kept;
  return hash;
}

int Run(const TArgs& args) {
  PrepareFolder(args.Dir);
  TDirectOnlinePlay::TOptions options;
  options.Room.RoomPort = args.Port;
  options.Faults = MakeFaults(args);
  TDirectOnlinePlay online(options);
  TScriptedSettingsPages pages;
  if (!args.Host) {
    pages.Addresses.push_back(args.Join);
  }
  TGameAppConfig config;
  config.Pacing = args.Paced ? TPacing::kPaced : TPacing::kUnpaced;
  config.SessionSeed = args.Seed;
  config.Online = &online;
  config.Pages = &pages;
  TGameApp game(config);
  if (!game.Start()) {
    std::fprintf(stderr, "start failed: %s\n", game.Error().c_str());
    return 1;
  }
  TGlobalVEK& glb = game.Glb();
  TAllObTx& block = *game.Scenes().World().AllObTx();
  block.WriteDumps = false;
  ApplyLoginName(glb, args.Host ? "host" : "guest");
  glb.Net.ConnectionChoice.store(ckDirect);
  game.ResetGame(false, true, scLogin);

  std::ofstream log;
  if (!args.LogPath.empty()) {
    log.open(args.LogPath);
  }
  TAutoPilot pilot(args.Host, args.Keys);
  TSceneNo last_scene = 0xFF;
  int64_t in_scene = 0;
  bool played = false;
  bool room_told = false;
  bool mirror_done = false;
  bool ball_done = false;
  uint32_t resyncs = 0;
  if (args.StdinQuit) {
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  }
  for (int64_t frame = 0; frame < args.MaxFrames; ++frame) {
    if (args.StdinQuit && QuitAsked()) {
      Print("quit");
      return 0;  // the caller ends the peer: a normal end
    }
    const TSceneNo scene = game.Scenes().CurrentSceneNo();
    if (scene != last_scene) {
      Print("scene " + std::to_string(scene));
      if (played && last_scene == scMatch) {
        break;  // the match is over
      }
      last_scene = scene;
      in_scene = 0;
    }
    if (scene != scMatch && block.Env.SceneData != nullptr) {
      block.Env.SceneData->Opt().GameTime = kOneMinute;
    }
    HoldKeys(game, pilot.Word(scene, in_scene++, glb.Keys.LockStepOn.load() != 0, glb,
                              online.Net() != nullptr ? online.Net()->OwnSlot() : 0));
    const int32_t loop = glb.LDt.Loop_c.load();
    if (scene == scMatch && game.Scenes().IsNetMatchPlaying()) {
      if (!played && options.Faults != nullptr) {
        Print(TrafficLine(*options.Faults));
      }
      played = true;
      if (args.MirrorTestAt >= 0 && !mirror_done && loop >= args.MirrorTestAt) {
        glb.Sync.MirrorTest.store(1);
        mirror_done = true;
        Print("mirror-test at " + std::to_string(loop));
      }
      if (args.BallXAt >= 0 && !ball_done && loop >= args.BallXAt) {
        block.PosAt(kBallPosIndex).X += 1;
        ball_done = true;
        Print("ball-x at " + std::to_string(loop));
      }
    }
    game.RunFramesInline(1);
    if (!room_told && online.Net() != nullptr && online.Net()->IsActive() && args.Host) {
      Print("room port " + std::to_string(online.Net()->RoomPort()));
      room_told = true;
    }
    if (glb.Sync.ResyncCount.load() != resyncs) {
      resyncs = glb.Sync.ResyncCount.load();
      Print("resync " + std::to_string(resyncs));
    }
    if (log.is_open() && game.Scenes().CurrentSceneNo() == scMatch) {
      log << glb.LDt.Loop_c.load() << ' ' << int{game.Scenes().CurrentSceneNo()} << ' '
          << int{glb.Sync.Hash[0]} << ' ' << int{glb.Sync.ResyncMode.load()} << ' ' << std::hex
          << MatchHash(block, glb.LDt.Loop_c.load()) << std::dec << '\n';
    }
    if (glb.ErrFlag.load() != 0) {
      Print("error");
      return 1;
    }
  }
  const auto& result = glb.Records.MatchResult;
  Print("result " + Hex(reinterpret_cast<const uint8_t*>(result.data()), sizeof(result)));
  if (options.Faults != nullptr) {
    Print("counts " + options.Faults->CountsLine());
    Print(TrafficLine(*options.Faults));
  }
  Print(played ? "done" : "no match");
  return played ? 0 : 1;
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  qx::TArgs args;
  if (!qx::ParseArgs(argc, argv, args)) {
    std::fprintf(stderr,
                 "usage: qxpeer --dir FOLDER (--host PORT | --join A.B.C.D:PORT) [options]\n");
    return 2;
  }
  return qx::Run(args);
}
