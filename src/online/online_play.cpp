#include "online/online_play.h"

#include <utility>

#include "app/net/session_host.h"
#include "match/all_ob_tx.h"
#include "online/session/lock_step_glue.h"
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
  auto glue = std::make_unique<TOnlineLockStepGlue>(*net_, host);
  glue_ = glue.get();
  return glue;
}

std::unique_ptr<TSessionDispatcher> TDirectOnlinePlay::MakeDispatcher(TPeerNet& /*net*/,
                                                                      TSessionHost& host) {
  if (glue_ == nullptr || net_ == nullptr) {
    return nullptr;  // the game makes the glue first
  }
  return std::make_unique<TOnlineSessionDispatcher>(*net_, host, *glue_, options_.Room);
}

}  // namespace qx
