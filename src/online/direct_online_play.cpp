#include "online/direct_online_play.h"

#include <utility>

#include "app/net/session_host.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "online/lobby/lobby_desk.h"
#include "online/lobby/lobby_lists.h"
#include "online/session/net_windows.h"
#include "online/session/online_lock_step_glue.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"

namespace qx {

namespace {

// The game's one view of the room over the transport's network object, which it owns. The
// object is made once the match block exists (the host's rosters are unpacked into it); until
// then the view answers as a machine in no room.
class TTurnqPeerNet final : public TPeerNet {
 public:
  TTurnqPeerNet(TGlobalVEK& glb, TTurnqNet::TOptions options)
      : glb_(glb), options_(std::move(options)) {}
  TTurnqNet& Open(TAllObTx& block) {
    if (net_ == nullptr) {
      options_.Block = &block;
      net_ = std::make_unique<TTurnqNet>(glb_, platform::SystemClock(), options_);
    }
    return *net_;
  }

  bool IsActive() const override { return net_ != nullptr && net_->IsActive(); }
  int32_t OwnSlot() const override { return net_ != nullptr ? net_->OwnSlot() : 0; }
  bool IsHost() const override { return net_ != nullptr && net_->IsHost(); }
  bool IsMember(int32_t member) const override {
    return net_ != nullptr ? net_->IsMember(member) : member == 0;
  }
  bool PollClient() override { return net_ != nullptr && net_->PollClient(); }
  void ProcessPendingMessages() override {
    if (net_ != nullptr) {
      net_->ProcessPendingMessages();
    }
  }
  void AddRoomLog(std::string_view text) override {
    if (net_ != nullptr) {
      net_->AddRoomLog(text);
    }
  }
  void LeaveRoom() override {
    if (net_ != nullptr) {
      net_->LeaveRoom();
    }
  }
  int32_t AvgRttMs() const override { return net_ != nullptr ? net_->AvgRttMs() : 0; }
  void SleepMs(int32_t ms) override {
    if (net_ != nullptr) {
      net_->SleepMs(ms);
    }
  }

 private:
  TGlobalVEK& glb_;
  TTurnqNet::TOptions options_;
  std::unique_ptr<TTurnqNet> net_;
};

// The lobby's lines and list counts of a game without windows, handed to sinks.
class TLobbyLineSink final : public TLobbyListener {
 public:
  TLobbyLineSink(std::function<void(const std::string&)> lines,
                 std::function<void(size_t, size_t)> counts)
      : lines_(std::move(lines)), counts_(std::move(counts)) {}
  void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer& lobby) override {
    for (const TLobbyLine& line : applied.Lines) {
      if (lines_) {
        lines_(line.Text);
      }
    }
    if (applied.ListsChanged && counts_) {
      const platform::LobbyLists lists = LobbyListsFor(lobby);
      counts_(lists.players.size(), lists.rooms.size());
    }
  }

 private:
  std::function<void(const std::string&)> lines_;
  std::function<void(size_t, size_t)> counts_;
};

// The room's dispatcher with the lobby route it serves through: the lobby client (with its
// window and the room window when the game has a main window) and the lobby's events. The
// room's dispatcher goes first, the windows with the game, while the application still runs.
class TRoutedDispatcher final : public TSessionDispatcher {
 public:
  struct TParts {
    std::unique_ptr<TLobbyLineSink> Sink;  // without windows
    std::unique_ptr<TLobbyClient> Client;  // without windows
    std::unique_ptr<TLobbyDesk> Desk;      // with windows
    std::unique_ptr<TNetWindows> Windows;  // with windows
  };

  TRoutedDispatcher(TParts parts, TTurnqNet& net, TSessionHost& host, TOnlineLockStepGlue& glue,
                    TDirectRoomOptions room, TLobbyRouteOptions route)
      : parts_(std::move(parts)),
        events_(net, host, glue, parts_.Desk != nullptr ? parts_.Desk->Client() : *parts_.Client,
                parts_.Windows.get(), std::move(route)),
        inner_(net, host, glue, room) {
    inner_.SetLobby(&events_);
  }
  void Dispatch() override { inner_.Dispatch(); }

 private:
  TParts parts_;
  TLobbySessionEvents events_;
  TOnlineSessionDispatcher inner_;
};

}  // namespace

TDirectOnlinePlay::TDirectOnlinePlay() = default;
TDirectOnlinePlay::TDirectOnlinePlay(TOptions options) : options_(std::move(options)) {}
TDirectOnlinePlay::~TDirectOnlinePlay() = default;

std::unique_ptr<TPeerNet> TDirectOnlinePlay::MakeNet(TGlobalVEK& glb) {
  TTurnqNet::TOptions net_options;
  net_options.Faults = options_.Faults;
  return std::make_unique<TTurnqPeerNet>(glb, net_options);
}

std::unique_ptr<TLockStepGlue> TDirectOnlinePlay::MakeGlue(TPeerNet& net, TSessionHost& host) {
  // The game hands back the object MakeNet made.
  net_ = &static_cast<TTurnqPeerNet&>(net).Open(host.AllObTx());
  auto glue = std::make_unique<TOnlineLockStepGlue>(*net_, host, options_.Limits);
  glue_ = glue.get();
  return glue;
}

std::unique_ptr<TSessionDispatcher> TDirectOnlinePlay::MakeDispatcher(TPeerNet& /*net*/,
                                                                      TSessionHost& host) {
  if (glue_ == nullptr || net_ == nullptr) {
    return nullptr;  // the game makes the glue first
  }
  TRoutedDispatcher::TParts parts;
  TGlobalVEK& glb = host.Glb();
  if (main_window_ != nullptr) {
    parts.Desk = std::make_unique<TLobbyDesk>(lobby_url_, LobbyIdentityOf(glb), glb.Net.LoggedIn,
                                              options_.LobbyLimits);
    parts.Windows = std::make_unique<TNetWindows>(*main_window_, parts.Desk->Window(), *net_, glb);
  } else {
    parts.Sink = std::make_unique<TLobbyLineSink>(options_.LobbyLines, options_.LobbyCounts);
    parts.Client = std::make_unique<TLobbyClient>(
        std::make_unique<TLobbyHttp>(lobby_url_, options_.LobbyLimits), LobbyIdentityOf(glb),
        glb.Net.LoggedIn, *parts.Sink);
  }
  windows_ = parts.Windows.get();
  lobby_ = parts.Desk != nullptr ? &parts.Desk->Client() : parts.Client.get();
  TLobbyRouteOptions route;
  route.LobbyUrl = lobby_url_;
  route.RoomPort = options_.Room.RoomPort;
  route.HostRoomPort = options_.LobbyRoomPort;
  return std::make_unique<TRoutedDispatcher>(std::move(parts), *net_, host, *glue_, options_.Room,
                                             std::move(route));
}

TSubWindows* TDirectOnlinePlay::SubWindows() {
  return windows_;
}

}  // namespace qx
