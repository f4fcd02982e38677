// The test peer of the room transport: hosts or joins a room on 127.0.0.1,
// takes commands on stdin (one per line) and prints what happens on stdout,
// one event per line, so that a test in another process can drive it.
//
//   qxnetpeer --host PORT [--max N] | --join A.B.C.D[:PORT] [--udp-port P]
//             [--name NAME] [--password P] [--net-faults FAULTS] [--drop RULE]...
//
// Commands: chat TEXT | text TEXT | record NAME | ctrl-all | lockstep | leave |
// members | counts | quit. In a "text" command the two characters \r and \n
// stand for a carriage return and a line feed; "record NAME" sends a player
// record named NAME as the own one. Output: "made R port P", "joined R",
// "slot S", "log TEXT" (every connection-log line, UTF-8), "chat S TEXT",
// "room TEXT" (each room message), "members N", "cut", "faults ...",
// "dropped N".
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "data/game_record.h"
#include "data/glb_record.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_faults.h"
#include "platform/text_codec.h"

namespace {

using namespace qx;

constexpr int kLoopMs = 2;

struct TArgs {
  bool Host = false;
  uint16_t Port = 0;
  uint32_t Max = kMembers;
  std::string Join;
  uint16_t UdpPort = 0;
  std::string Name = "peer";
  std::string Password;
  std::string Faults;
  std::vector<std::string> Drops;
};

bool ParseArgs(int argc, char** argv, TArgs& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (i + 1 >= argc)
      return false;
    const std::string value = argv[++i];
    if (key == "--host") {
      a.Host = true;
      a.Port = static_cast<uint16_t>(std::stoi(value));
    } else if (key == "--max") {
      a.Max = static_cast<uint32_t>(std::stoi(value));
    } else if (key == "--join") {
      a.Join = value;
    } else if (key == "--udp-port") {
      a.UdpPort = static_cast<uint16_t>(std::stoi(value));
    } else if (key == "--name") {
      a.Name = value;
    } else if (key == "--password") {
      a.Password = value;
    } else if (key == "--net-faults") {
      a.Faults = value;
    } else if (key == "--drop") {
      a.Drops.push_back(value);
    } else {
      return false;
    }
  }
  return a.Host || !a.Join.empty();
}

// stdin's lines, read on a thread of their own.
class TCommandReader {
 public:
  TCommandReader() {
    thread_ = std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line))
        Push(line);
      Push("quit");
    });
  }
  ~TCommandReader() { thread_.detach(); }
  bool Next(std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    if (lines_.empty())
      return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  }

 private:
  void Push(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
  }
  std::mutex lock_;
  std::deque<std::string> lines_;
  std::thread thread_;
};

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void SendControlToAll(TTurnqNet& net) {
  TNetCtrlMsg msg{};
  msg.Head = {nmCtrl, static_cast<uint32_t>(net.OwnSlot()), sizeof(TNetCtrlMsg) - kHeaderBytes};
  msg.Op = ohSnapshotRequest;
  net.Send(RecordBytes(msg), false);
}

// The text with each "\r" and "\n" made the character it names.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      out += text[i + 1] == 'r' ? '\r' : '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A player record named `name` sent as the own member's, as a room's mode select sends it.
void SendOwnRecord(TTurnqNet& net, const std::string& name) {
  TQXGameRecord record{};
  SetNameText(record.Name, platform::Utf8ToCp932(name));
  record.Seed = static_cast<uint32_t>(net.OwnSlot()) + 1;  // present: a Seed other than 0
  net.KeySend().SendRecord(PackedRecord(record), static_cast<uint32_t>(net.OwnSlot()));
}

}  // namespace

int main(int argc, char** argv) {
  TArgs args;
  if (!ParseArgs(argc, argv, args)) {
    std::fprintf(stderr, "usage: qxnetpeer --host PORT | --join A.B.C.D[:PORT] [options]\n");
    return 2;
  }
  std::shared_ptr<platform::NetFaults> faults;
  if (!args.Faults.empty() || !args.Drops.empty()) {
    platform::NetFaultConfig config;
    if (!args.Faults.empty()) {
      const platform::NetFaultParse parsed = platform::ParseNetFaults(args.Faults);
      if (!parsed.ok()) {
        std::fprintf(stderr, "--net-faults: %s\n", parsed.reason.c_str());
        return 2;
      }
      config = parsed.config;
    }
    faults = std::make_shared<platform::NetFaults>(config);
    for (const std::string& d : args.Drops) {
      const platform::NetDropRuleParse rule = platform::ParseNetDropRule(d);
      if (!rule.ok()) {
        std::fprintf(stderr, "--drop: %s\n", rule.reason.c_str());
        return 2;
      }
      faults->AddDropRule(rule.rule);
    }
  }
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TTurnqNet net(glb, platform::SystemClock(), {faults, nullptr});
  if (args.Host) {
    const int made = net.MakeRoom(args.Port, args.Max, args.Name, args.Password);
    Print("made " + std::to_string(made) + " port " + std::to_string(net.RoomPort()));
  } else {
    const int joined = net.JoinRoom(args.Join, args.UdpPort, args.Name, args.Password);
    Print("joined " + std::to_string(joined) + " udp " + std::to_string(net.LocalUdpPort()));
  }
  TCommandReader commands;
  size_t logged = 0;
  int32_t slot = -1;
  uint32_t members = 0;
  bool cut = false;
  while (true) {
    net.PollClient();
    net.DrainHostRecords();
    std::string cmd;
    while (commands.Next(cmd)) {
      if (cmd == "quit") {
        net.Disconnect();
        Print("bye");
        return 0;
      }
      if (cmd.rfind("chat ", 0) == 0)
        net.SendText(platform::Utf8ToCp932(cmd.substr(5)), false);
      if (cmd.rfind("text ", 0) == 0)
        net.SendText(Unescaped(cmd.substr(5)), true);
      if (cmd.rfind("record ", 0) == 0)
        SendOwnRecord(net, cmd.substr(7));
      if (cmd == "ctrl-all")
        SendControlToAll(net);
      if (cmd == "lockstep")
        glb.Keys.LockStepOn.store(1);
      if (cmd == "leave")
        net.LeaveRoom();
      if (cmd == "members")
        Print("members " + std::to_string(net.MemberCount()));
      if (cmd == "counts")
        Print("faults " + (faults ? faults->CountsLine() : std::string("none")));
      if (cmd == "dropped")
        Print("dropped " + std::to_string(net.DroppedCount()));
    }
    const std::vector<std::string> log = glb.ConnectLog();
    for (; logged < log.size(); ++logged)
      Print("log " + platform::Cp932ToUtf8(log[logged]));
    for (const TRoomLine& line : net.Log().Take()) {
      if (line.ChatSlot != TRoomLine::kNotChat)
        Print("chat " + std::to_string(line.ChatSlot) + " " + platform::Cp932ToUtf8(line.Text));
      else
        Print("room " + platform::Cp932ToUtf8(line.Text));
    }
    if (net.OwnSlot() != slot && net.IsActive()) {
      slot = net.OwnSlot();
      Print("slot " + std::to_string(slot));
    }
    if (net.MemberCount() != members) {
      members = net.MemberCount();
      Print("members " + std::to_string(members));
    }
    if (!cut && glb.Net.NetEvents.CutFlag.load() != 0) {
      cut = true;
      Print("cut");
    }
    platform::SleepMs(kLoopMs);
  }
}
