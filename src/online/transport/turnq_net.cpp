#include "online/transport/turnq_net.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "data/glb_record.h"
#include "online/transport/join_password.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

using platform::NetAddress;
using platform::TcpConnectionId;

constexpr int kJoinSteps = 11;
constexpr auto kJoinStep = std::chrono::milliseconds(100);
constexpr auto kBusyWait = std::chrono::milliseconds(500);
constexpr auto kConnectTimeout = std::chrono::milliseconds(1000);
// How long a guest waits for the host's answer to its entry: the member list when it was taken,
// the connection closed when not. The host answers at once; this is for a loaded machine.
constexpr auto kEntryAnswerWait = std::chrono::milliseconds(8000);
constexpr int kPortTries =
    16;  // ports tried for a room on a free port, or for a guest's busy UDP port
constexpr uint32_t kMaxMemberId = 2'147'483'646;
// The host's TCP connections: every guest's, and those still waiting for their
// entry, with one more that comes in while the waiting ones are full.
constexpr size_t kMaxHostConnections = kMembers - 1 + TEntryGate::kMaxWaiting + 1;
// How often the host looks for connections past their entry deadline.
constexpr auto kGateTick = std::chrono::milliseconds(100);
constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

// The kind and control op of an outgoing message, for the fault shim's rules and counts.
platform::NetMessageTag Classify(std::span<const uint8_t> message) {
  platform::NetMessageTag tag;
  if (message.size() < kHeaderBytes)
    return tag;
  tag.kind = ReadHeader(message).Kind;
  if (tag.kind == nmCtrl && message.size() > offsetof(TNetCtrlMsg, Op))
    tag.op = message[offsetof(TNetCtrlMsg, Op)];
  return tag;
}

}  // namespace

TTurnqNet::TTurnqNet(TGlobalVEK& glb, platform::Clock& clock, TOptions options)
    : glb_(glb),
      clock_(clock),
      options_(std::move(options)),
      log_(glb),
      host_join_(glb, clock, table_, log_),
      port_check_(log_),
      relay_(*this),
      service_("qx-net"),
      key_send_(*this, clock),
      receiver_({glb, recv_key_lock_, key_send_, *this, log_, clock, options_.Block}) {
  if (options_.Faults)
    options_.Faults->SetClassifier(Classify);
}

TTurnqNet::~TTurnqNet() {
  Disconnect();
  join_thread_.Join();  // called off: it ends at its next look
  service_.Stop();
}

TTurnqNet::TSockets TTurnqNet::Sockets() const {
  std::lock_guard<std::mutex> guard(sockets_lock_);
  return sockets_;
}

void TTurnqNet::CloseSockets(TSockets& sockets) {
  // Outside sockets_lock_: closing waits for a running handler, which may be sending.
  if (sockets.Gate)
    sockets.Gate->Stop();
  if (sockets.Server)
    sockets.Server->Stop();
  if (sockets.Client)
    sockets.Client->Close();
  if (sockets.Udp)
    sockets.Udp->Close();
  sockets = {};
}

void TTurnqNet::ResetSockets() {
  relay_.Stop();
  TSockets old;
  {
    std::lock_guard<std::mutex> guard(sockets_lock_);
    old = std::move(sockets_);
    sockets_ = {};
  }
  CloseSockets(old);
  port_check_.ForgetProbe();
  active_.store(false);
  hosting_.store(false);
  own_slot_.store(0);
  {
    std::lock_guard<std::mutex> guard(client_lock_);
    client_stream_.Clear();
  }
  receiver_.Clear();
  std::lock_guard<std::mutex> guard(join_lock_);
  joining_ = false;
  join_answer_ = 0;
}

void TTurnqNet::SayPortTakenHere(const char* protocol, uint16_t port,
                                 const platform::NetResult& failed) {
  // A port given by the player that another program here holds: no router is to blame.
  if (port != 0 && failed.error == platform::NetError::kAddressInUse) {
    log_.Add(protocol + std::to_string(port) +
             Sjis("番ポートはこのパソコンの他のプログラムが使用中です"));
  }
}

int TTurnqNet::OpenHostSockets(uint16_t port) {
  auto udp = std::make_shared<platform::UdpSocket>(service_, options_.Faults);
  auto server = std::make_shared<platform::TcpServer>(service_, options_.Faults);
  auto gate = std::make_shared<platform::NetTicker>(service_);
  const platform::NetResult opened =
      udp->Open({platform::kAnyIp, port},
                [this](const NetAddress& from, std::span<const uint8_t> b) { OnUdp(from, b); });
  if (!opened.ok()) {
    glb_.AddLog("UDP open failed: " + opened.reason);
    SayPortTakenHere("UDP", port, opened);
    return mrUdpFailed;
  }
  // The handlers hold the server weakly: it owns them.
  const std::weak_ptr<platform::TcpServer> weak = server;
  platform::TcpServer::Handlers handlers;
  handlers.on_accept = [this, weak](const platform::TcpConnectionInfo& c) {
    if (const auto s = weak.lock())
      OnTcpAccept(*s, c);
  };
  handlers.on_data = [this](TcpConnectionId id, std::span<const uint8_t> b) { OnTcpData(id, b); };
  handlers.on_close = [this](const platform::TcpConnectionInfo& c, platform::TcpCloseReason) {
    OnTcpClose(c);
  };
  const platform::NetResult listening =
      server->Listen({platform::kAnyIp, udp->LocalPort()}, kMaxHostConnections, handlers);
  if (!listening.ok()) {
    udp->Close();
    glb_.AddLog("TCP listen failed: " + listening.reason);
    SayPortTakenHere("TCP", port, listening);
    return mrTcpFailed;
  }
  const platform::NetResult ticking = gate->Start(kGateTick, [this, weak] {
    if (const auto s = weak.lock()) {
      for (const TcpConnectionId overdue : host_join_.Overdue())
        s->Close(overdue);
    }
  });
  if (!ticking.ok()) {
    server->Stop();
    udp->Close();
    glb_.AddLog("entry deadline failed: " + ticking.reason);
    return mrTcpFailed;
  }
  room_port_.store(udp->LocalPort());
  std::lock_guard<std::mutex> guard(sockets_lock_);
  sockets_.Udp = std::move(udp);
  sockets_.Server = std::move(server);
  sockets_.Gate = std::move(gate);
  return mrMade;
}

int TTurnqNet::MakeRoom(uint16_t port, uint32_t max_members, std::string_view name,
                        std::string_view password) {
  join_thread_.Join();  // a join called off has ended and closed what it opened
  if (active_.load())
    return mrAlreadyActive;
  ResetSockets();
  // A fresh room forgets every join answered for an earlier one, and who knocked; before its
  // sockets open, so that no request is answered with the secret of the room before.
  if (const auto secret = host_join_.Open(password); !secret.ok()) {
    glb_.AddLog("room not made: " + secret.reason);
    return mrNoSecret;
  }
  int opened = mrUdpFailed;
  for (int tries = 0; opened != mrMade && tries < (port == 0 ? kPortTries : 1); ++tries)
    opened = OpenHostSockets(port);
  if (opened != mrMade)
    return opened;
  hosting_.store(true);
  table_.OpenAsHost(name, max_members);
  own_member_id_.store(0);
  own_slot_.store(0);
  relay_.Start();
  active_.store(true);
  glb_.AddLog("room on port " + std::to_string(room_port_.load()));
  return mrMade;
}

platform::NetResult TTurnqNet::OpenGuestUdp(uint16_t first_port) {
  constexpr uint16_t kRange = kGuestUdpLast - kGuestUdpFirst + 1;
  uint16_t port = first_port != 0
                      ? first_port
                      : static_cast<uint16_t>(kGuestUdpFirst + DrawNetRandom() % kRange);
  platform::NetResult result;
  for (int tries = 0; tries < kPortTries; ++tries) {
    // Never the host's own port, when the host's port lies in the guests' range.
    if (port != host_addr_.port || host_addr_.ip != platform::kLoopbackIp) {
      auto udp = std::make_shared<platform::UdpSocket>(service_, options_.Faults);
      result =
          udp->Open({platform::kAnyIp, port},
                    [this](const NetAddress& from, std::span<const uint8_t> b) { OnUdp(from, b); });
      if (result.ok()) {
        std::lock_guard<std::mutex> guard(sockets_lock_);
        sockets_.Udp = std::move(udp);
        return result;
      }
      if (result.error != platform::NetError::kAddressInUse)
        return result;
    }
    port = static_cast<uint16_t>(port >= kGuestUdpLast ? kGuestUdpFirst : port + 1);
  }
  return result;
}

TTurnqNet::TJoinAnswer TTurnqNet::AwaitJoinAnswer(int& requests_left) {
  TJoinAnswer got;
  const TSockets s = Sockets();
  if (!s.Udp)
    return got;  // Disconnect took the socket: the join was called off
  TNetJoinMsg join{};
  join.Head = {nmJoin, kNoSender, 0};
  join.Protocol = kNetProtocol;
  std::unique_lock<std::mutex> guard(join_lock_);
  joining_ = true;
  join_answer_ = 0;
  const auto answered = [&]() -> TJoinAnswer {
    joining_ = false;
    got.Kind = join_called_off_ ? 0 : join_answer_;
    return got;
  };
  while (requests_left > 0) {
    --requests_left;
    guard.unlock();
    s.Udp->SendTo(host_addr_, RecordBytes(join));
    guard.lock();
    for (int step = 0; step < kJoinSteps; ++step) {
      const uint32_t before = join_answer_;
      join_answered_.wait_for(guard, kJoinStep,
                              [&] { return join_answer_ != before || join_called_off_; });
      if (join_called_off_ || join_answer_ == nmJoinOk || join_answer_ == nmFull ||
          join_answer_ == nmBadVersion)
        return answered();
      if (join_answer_ == nmBusy) {
        got.Busy = true;
        // Busy: wait a little, then ask again; the host accepts once the join before ours entered.
        join_answered_.wait_for(guard, kBusyWait,
                                [&] { return join_answer_ != nmBusy || join_called_off_; });
        if (join_called_off_ || join_answer_ == nmJoinOk)
          return answered();
        break;
      }
    }
  }
  return answered();
}

int TTurnqNet::JoinRoom(std::string_view host_address, uint16_t local_udp_port,
                        std::string_view name, std::string_view password) {
  join_thread_.Join();  // a join started before has ended
  {
    std::lock_guard<std::mutex> guard(join_lock_);
    join_called_off_ = false;
  }
  return JoinNow(host_address, local_udp_port, name, password);
}

void TTurnqNet::StartJoin(std::string host_address, uint16_t local_udp_port, std::string name,
                          std::string password) {
  join_thread_.Join();  // a join started before has ended (called off, or taken)
  {
    // Before the thread starts, so a Disconnect right after this call still calls it off.
    std::lock_guard<std::mutex> guard(join_lock_);
    join_called_off_ = false;
    join_outcome_.reset();
  }
  join_thread_.Start("qx-join", [this, host_address = std::move(host_address), local_udp_port,
                                 name = std::move(name),
                                 password = std::move(password)](const std::atomic<bool>&) {
    const int result = JoinNow(host_address, local_udp_port, name, password);
    std::lock_guard<std::mutex> guard(join_lock_);
    join_outcome_ = result;
  });
}

std::optional<int> TTurnqNet::TakeJoinOutcome() {
  std::lock_guard<std::mutex> guard(join_lock_);
  return std::exchange(join_outcome_, std::nullopt);
}

bool TTurnqNet::JoinCalledOff() {
  std::lock_guard<std::mutex> guard(join_lock_);
  return join_called_off_;
}

bool TTurnqNet::TakeJoinedClient(std::shared_ptr<platform::TcpClient> client) {
  {
    // Under the join's lock: Disconnect either calls the join off first or finds the room
    // whole and closes it, never a room half made.
    std::lock_guard<std::mutex> guard(join_lock_);
    if (!join_called_off_) {
      {
        std::lock_guard<std::mutex> sockets_guard(sockets_lock_);
        sockets_.Client = client;
      }
      hosting_.store(false);
      relay_.Start();
      active_.store(true);
      return true;
    }
  }
  client->Close();
  return false;
}

int TTurnqNet::JoinNow(std::string_view host_address, uint16_t local_udp_port,
                       std::string_view name, std::string_view password) {
  const platform::NetAddressParse parsed =
      platform::ParseNetAddress(host_address, kDefaultRoomPort);
  if (!parsed.ok())
    return jrBadAddress;
  if (active_.load())
    return jrAlreadyActive;
  ResetSockets();
  table_.ClearAll();
  own_member_id_.store(DrawNetRandom() % (kMaxMemberId + 1));
  host_addr_ = parsed.address;
  room_port_.store(parsed.address.port);
  const auto give_up = [&](int result) {
    ResetSockets();
    return JoinCalledOff() ? jrCalledOff : result;
  };
  if (!OpenGuestUdp(local_udp_port).ok())
    return give_up(jrUdpFailed);
  int requests_left = kJoinRequests;
  bool turned_away = false;  // the last entry's connection was closed before a byte came
  while (true) {
    const TJoinAnswer answer = AwaitJoinAnswer(requests_left);
    if (JoinCalledOff())
      return give_up(jrCalledOff);
    if (answer.Kind == nmFull)
      return give_up(jrRoomFull);
    if (answer.Kind == nmBadVersion)
      return give_up(jrWrongProtocol);
    if (answer.Kind == 0)
      return give_up(turned_away ? jrEntryRefused : jrNoAnswer);
    if (answer.Kind == nmBusy)
      return give_up(jrRoomBusy);
    // The host's door closes a connection at once while every place in it is taken, and says
    // busy meanwhile: a guest that connected in a moment's gap asks again and comes in later.
    // Without a busy answer since, it was the entry that was refused (a wrong password).
    if (turned_away && !answer.Busy)
      return give_up(jrEntryRefused);
    const int entered = Enter(name, password);
    if (entered == jrJoined)
      return jrJoined;
    if (entered != jrEntryRefused || requests_left == 0)
      return give_up(entered);
    turned_away = true;
  }
}

int TTurnqNet::Enter(std::string_view name, std::string_view password) {
  uint32_t seen_port = 0;
  uint32_t nonce = 0;
  {
    std::lock_guard<std::mutex> guard(join_lock_);
    seen_port = seen_udp_port_;
    nonce = join_nonce_;
  }
  auto client = std::make_shared<platform::TcpClient>(service_, options_.Faults);
  if (!client->Connect(host_addr_, kConnectTimeout).ok())
    return jrConnectFailed;
  // A connection the host closed as soon as it came (its door full) is closed before a byte
  // came, like one whose entry was refused: the two cannot be told apart here.
  if (!client->IsConnected()) {
    client->Close();
    return jrEntryRefused;
  }
  TNetEntryMsg entry{};
  entry.Head = {nmEntry, kNoSender, sizeof(TNetEntryMsg) - kHeaderBytes};
  entry.SeenPort = seen_port;
  entry.MemberId = own_member_id_.load();
  PutFieldText(entry.Name, name);
  const TJoinDigest digest = JoinDigest(nonce, password);
  std::memcpy(entry.PasswordDigest, digest.data(), digest.size());
  if (!client->Send(RecordBytes(entry)).ok()) {
    client->Close();
    return jrEntryRefused;
  }
  if (const int entered = AwaitEntryAnswer(*client); entered != jrJoined) {
    client->Close();
    return entered;
  }
  return TakeJoinedClient(client) ? jrJoined : jrCalledOff;
}

int TTurnqNet::AwaitEntryAnswer(platform::TcpClient& client) {
  for (auto waited = std::chrono::milliseconds(0); waited < kEntryAnswerWait; waited += kJoinStep) {
    if (JoinCalledOff())
      return jrCalledOff;
    if (!client.WaitForData(kJoinStep))
      continue;
    platform::TcpClient::Received got = client.Poll();
    if (got.bytes.empty())
      return jrEntryRefused;  // closed before a byte: the host did not take the entry
    // The member list, and whatever followed it, for PollClient on the frame-loop thread.
    std::lock_guard<std::mutex> guard(client_lock_);
    client_stream_.Append(got.bytes);
    return jrJoined;
  }
  return jrEntryFailed;
}

void TTurnqNet::Disconnect() {
  {
    // A join on its way stops waiting and opens nothing more (TakeJoinedClient).
    std::lock_guard<std::mutex> guard(join_lock_);
    join_called_off_ = true;
    join_answered_.notify_all();
  }
  // The member table keeps its contents; the sockets go whether or not a room was open.
  const bool was_active = active_.exchange(false);
  TSockets old;
  {
    std::lock_guard<std::mutex> guard(sockets_lock_);
    old = std::move(sockets_);
    sockets_ = {};
  }
  if (was_active && old.Client)
    old.Client->Poll();
  CloseSockets(old);
  relay_.Stop();
}

void TTurnqNet::LeaveRoom() {
  if (!active_.load() || hosting_.load())
    return;
  TNetLeaveMsg leave{};
  leave.Head = {nmLeave, OwnSlotNow(), 0};
  GuestSend(RecordBytes(leave), true);
}

uint16_t TTurnqNet::LocalUdpPort() const {
  const TSockets s = Sockets();
  return s.Udp ? s.Udp->LocalPort() : 0;
}

uint32_t TTurnqNet::MemberCount() const {
  return active_.load() ? table_.MemberCount() : 0;
}

int32_t TTurnqNet::OwnSlot() const {
  return active_.load() ? static_cast<int32_t>(own_slot_.load()) : 0;
}

bool TTurnqNet::IsMember(int32_t member) const {
  return member >= 0 && table_.IsMember(static_cast<uint32_t>(member));
}

void TTurnqNet::SleepMs(int32_t ms) {
  platform::SleepMs(ms);
}

void TTurnqNet::Drop(const char* path, std::string_view reason) {
  dropped_.fetch_add(1);
  glb_.AddLog(std::string("dropped ") + path + ": " + std::string(reason));
}

// ---- sending ----

void TTurnqNet::Send(std::span<const uint8_t> message, bool reliable) {
  if (!active_.load())
    return;
  if (hosting_.load()) {
    HostBroadcast(message, reliable, false);
  } else {
    GuestSend(message, reliable);
  }
}

void TTurnqNet::SendTo(std::span<const uint8_t> message, bool reliable, uint32_t slot) {
  if (!active_.load())
    return;
  if (!hosting_.load()) {
    GuestSend(message, reliable);
  } else if (slot != 0) {
    HostSendTo(message, reliable, slot);
  }
}

void TTurnqNet::HostBroadcast(std::span<const uint8_t> message, bool reliable, bool to_self) {
  if (!active_.load() || !hosting_.load())
    return;
  for (uint32_t slot = 1; slot < kMembers; ++slot)
    HostSendTo(message, reliable, slot);
  if (!to_self)
    return;
  TPeerCheck self;
  self.Kind = ReadHeader(message).Kind;
  self.Sender = 0;
  receiver_.Handle(self, message, true);
}

void TTurnqNet::HostSendTo(std::span<const uint8_t> message, bool reliable, uint32_t slot) {
  const TSockets s = Sockets();
  if (reliable) {
    const uint32_t conn = table_.ConnectionOf(slot);
    if (s.Server && slot != 0 && conn != TRoomTable::kNoConnection)
      s.Server->Send(conn, message);
    return;
  }
  const std::optional<NetAddress> to = table_.UdpOf(slot);
  if (s.Udp && to)
    s.Udp->SendTo(*to, message);
}

void TTurnqNet::GuestSend(std::span<const uint8_t> message, bool reliable) {
  const TSockets s = Sockets();
  if (reliable) {
    if (s.Client)
      s.Client->Send(message);
  } else if (s.Udp) {
    s.Udp->SendTo(host_addr_, message);
  }
}

void TTurnqNet::SendText(std::string_view text, bool control) {
  if (!active_.load())
    return;
  const size_t length = std::min<size_t>(text.size(), kMaxTextBytes);
  std::vector<uint8_t> msg(kHeaderBytes + length);
  const TNetMsgHeader head{control ? nmText : nmChatToHost, OwnSlotNow(),
                           static_cast<uint32_t>(length)};
  std::memcpy(msg.data(), &head, sizeof(head));
  std::memcpy(msg.data() + kHeaderBytes, text.data(), length);
  if (hosting_.load()) {
    HostBroadcast(msg, true, true);
    return;
  }
  GuestSend(msg, true);
  if (!control) {
    TPeerCheck self;
    self.Kind = head.Kind;
    self.Sender = head.Sender;
    receiver_.Handle(self, msg, true);
  }
}

void TTurnqNet::LetGo(uint32_t slot) {
  const uint32_t conn = table_.ConnectionOf(slot);
  if (!IsHost() || slot == 0 || conn == TRoomTable::kNoConnection)
    return;
  FreeMember(conn);
  OnMemberLeave();
}

void TTurnqNet::FreeMember(TcpConnectionId id) {
  // The place is freed before the connection closes: the close is then no lost member's.
  table_.RemoveConnection(id);
  if (const TSockets s = Sockets(); s.Server)
    s.Server->Close(id);
}

void TTurnqNet::SendMemberLists() {
  // Straight into each member's write queue, so a member who joins after the
  // relay stopped still gets its list. Each copy shows a guest only its own address.
  // A guest takes the members in its list as the members of the exchange when it starts one and
  // at each match start: while the exchange runs, a guest in it sees only the members the host
  // started, so that it never waits for one the host did not start (a newcomer is started
  // between two matches). A guest not yet started sees every member, itself among them.
  std::lock_guard<std::mutex> guard(lists_lock_);
  const TNetMemberTable members = table_.Members();
  const TSockets s = Sockets();
  if (!s.Server)
    return;
  const TExchangeMembers& started = glb_.Keys.InExchange;
  const bool running = glb_.Keys.LockStepOn.load() != 0;
  for (uint32_t to = 1; to < kMembers; ++to) {
    const uint32_t conn = table_.ConnectionOf(to);
    if (conn == TRoomTable::kNoConnection)
      continue;
    const bool in_step = running && started.Has(static_cast<int32_t>(to));
    TNetMembersMsg msg{};
    msg.Head = {nmMembers, 0, sizeof(TNetMemberTable)};
    msg.Members = members;
    for (uint32_t other = 1; other < kMembers; ++other) {
      if (other == to)
        continue;
      if (in_step && !started.Has(static_cast<int32_t>(other))) {
        msg.Members[other] = {};
        continue;
      }
      std::memset(msg.Members[other].IP, 0, sizeof(msg.Members[other].IP));
      msg.Members[other].TcpPort = 0;
      msg.Members[other].UdpPort = 0;
    }
    s.Server->Send(conn, RecordBytes(msg));
  }
}

// ---- receiving ----

void TTurnqNet::OnUdp(const NetAddress& from, std::span<const uint8_t> bytes) {
  TPeerSource source;
  source.Path = TNetPath::kUdp;
  const bool host = hosting_.load();
  if (host) {
    source.Slot = table_.SlotOfUdp(from).value_or(TPeerSource::kNoSlotHeld);
    source.FromLobbyCheck = port_check_.FromLobby(from);
  } else {
    source.FromHost = from == host_addr_;
  }
  const TPeerCheck check =
      CheckPeerMessage(host ? TNetRole::kHost : TNetRole::kGuest, source, bytes);
  if (!check.ok())
    return Drop("udp", check.reason);
  switch (check.Kind) {
    case nmJoin:
      return OnJoinRequest(from, bytes);
    case nmJoinOk:
    case nmBusy:
    case nmFull:
    case nmBadVersion:
      return OnJoinAnswer(check.Kind, bytes);
    case nmUdpCheck:
      return port_check_.NoteProbe(room_port_.load());
    default:
      break;
  }
  if (!active_.load())
    return;
  const TReceiveOutcome done = receiver_.Handle(check, bytes, false);
  if (!done.ok())
    Drop("udp", done.reason);
}

void TTurnqNet::OnJoinRequest(const NetAddress& from, std::span<const uint8_t> bytes) {
  if (!active_.load())
    return;
  host_join_.AnswerRequest(Sockets().Udp.get(), from, ReadRecord<TNetJoinMsg>(bytes));
}

void TTurnqNet::OnJoinAnswer(uint32_t kind, std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> guard(join_lock_);
  if (!joining_)
    return;  // a stray answer
  // The accepted answer's port and nonce go into the entry: a late copy of an earlier busy
  // answer never replaces them.
  if ((kind == nmJoinOk || kind == nmBusy) && join_answer_ != nmJoinOk) {
    const TNetJoinAnswerMsg answer = ReadRecord<TNetJoinAnswerMsg>(bytes);
    seen_udp_port_ = answer.SeenPort;
    join_nonce_ = answer.Nonce;
  }
  // An accepted join is never taken back by a late busy answer.
  if (join_answer_ != nmJoinOk)
    join_answer_ = kind;
  join_answered_.notify_all();
}

void TTurnqNet::OnTcpAccept(platform::TcpServer& server,
                            const platform::TcpConnectionInfo& connection) {
  streams_[connection.id].Clear();
  for (const TcpConnectionId closed : host_join_.Arrive(connection))
    server.Close(closed);
}

void TTurnqNet::OnTcpData(TcpConnectionId id, std::span<const uint8_t> bytes) {
  const auto open = streams_.find(id);
  if (open == streams_.end())
    return;
  open->second.Append(bytes);
  // A message may close its own connection (and so drop its stream): look it up each time.
  while (true) {
    const auto found = streams_.find(id);
    if (found == streams_.end())
      return;
    const std::vector<std::vector<uint8_t>> messages = found->second.Take();
    const bool bad = found->second.Bad();
    for (const std::vector<uint8_t>& m : messages) {
      if (!streams_.contains(id))
        return;
      OnHostTcpMessage(id, m);
    }
    if (bad) {
      Drop("tcp", "oversized or flooding stream; connection closed");
      if (const TSockets s = Sockets(); s.Server)
        s.Server->Close(id);
      return;
    }
    if (messages.size() < TMsgReassembler::kMessagesPerRead)
      return;
  }
}

void TTurnqNet::OnHostTcpMessage(TcpConnectionId id, std::span<const uint8_t> bytes) {
  TPeerSource source;
  source.Path = TNetPath::kTcp;
  source.Slot = table_.SlotOfConnection(id).value_or(TPeerSource::kNoSlotHeld);
  const TPeerCheck check = CheckPeerMessage(TNetRole::kHost, source, bytes);
  if (!check.ok())
    return Drop("tcp", check.reason);
  if (check.Kind == nmEntry)
    return OnEntry(id, bytes);
  if (check.Kind == nmLeave) {
    FreeMember(id);
    OnMemberLeave();
    return;
  }
  if (check.Kind == nmChatToHost)
    relay_.Relay(bytes);
  const TReceiveOutcome done = receiver_.Handle(check, bytes, false);
  if (!done.ok())
    Drop("tcp", done.reason);
}

void TTurnqNet::OnEntry(TcpConnectionId id, std::span<const uint8_t> bytes) {
  const TEntryResult entered = host_join_.TakeEntry(id, ReadRecord<TNetEntryMsg>(bytes));
  if (!entered.ok()) {
    Drop("tcp", entered.reason);
    if (const TSockets s = Sockets(); s.Server)
      s.Server->Close(id);
    return;
  }
  SendMemberLists();
  TPeerCheck check;
  check.Kind = nmEntry;
  check.Sender = entered.Slot;
  receiver_.Handle(check, bytes, false);
}

void TTurnqNet::OnTcpClose(const platform::TcpConnectionInfo& connection) {
  streams_.erase(connection.id);
  host_join_.Forget(connection.id);
  // The host's own Disconnect closes every connection and keeps the table.
  if (!active_.load())
    return;
  const uint32_t slot = table_.RemoveConnection(connection.id);
  if (slot == 0)
    return;
  // A member the host has not started plays no part in what runs: it leaves alone, as one that
  // said it leaves, and the others play on. A started member's loss ends the room.
  if (!StartedByHost(slot)) {
    OnMemberLeave();
    return;
  }
  OnNetDisconnect();
}

bool TTurnqNet::StartedByHost(uint32_t slot) const {
  return glb_.Keys.LockStepOn.load() != 0 && glb_.Keys.InExchange.Has(static_cast<int32_t>(slot));
}

bool TTurnqNet::PollClient() {
  const TSockets s = Sockets();
  if (!s.Client || hosting_.load())
    return false;
  std::lock_guard<std::mutex> guard(client_lock_);
  platform::TcpClient::Received got = s.Client->Poll();
  // The stream may already hold what came with the join's answer to the entry.
  client_stream_.Append(got.bytes);
  const std::vector<std::vector<uint8_t>> messages = client_stream_.Take();
  for (const std::vector<uint8_t>& m : messages)
    OnGuestTcpMessage(m);
  if (client_stream_.Bad()) {
    Drop("tcp", "oversized stream from the host; connection closed");
    s.Client->Close();
    got.disconnected = true;
  }
  if (got.disconnected && active_.exchange(false))
    OnNetDisconnect();
  return !got.bytes.empty() || !messages.empty();
}

void TTurnqNet::OnGuestTcpMessage(std::span<const uint8_t> bytes) {
  TPeerSource source;
  source.Path = TNetPath::kTcp;
  source.FromHost = true;
  const TPeerCheck check = CheckPeerMessage(TNetRole::kGuest, source, bytes);
  if (!check.ok())
    return Drop("tcp", check.reason);
  if (check.Kind == nmMembers) {
    const TMemberListDecode list = DecodeMemberList(bytes);
    if (!list.ok())
      return Drop("tcp", list.reason);
    table_.ReplaceAll(list.Members);
    for (uint32_t slot = 1; slot < kMembers; ++slot) {
      if (list.Members[slot].Used == 1 && list.Members[slot].MemberId == own_member_id_.load())
        own_slot_.store(slot);
    }
  }
  const TReceiveOutcome done = receiver_.Handle(check, bytes, false);
  if (!done.ok())
    Drop("tcp", done.reason);
}

// ---- connection events ----

void TTurnqNet::OnNetDisconnect() {
  log_.Add(Sjis(hosting_.load() ? "だれかさった" : "ほすとさった"));
  glb_.Net.NetEvents.CutFlag.store(kOn);
  glb_.Net.NetEvents.InRoom.store(kOff);
  glb_.Keys.LockStepOn.store(kOff);
  key_send_.SetRecordsEnabled(false);
}

void TTurnqNet::OnMemberLeave() {
  SendMemberLists();
  log_.Add(Sjis("だれかさった"));
  if (table_.MemberCount() == 1) {
    glb_.Keys.LockStepOn.store(kOff);
    key_send_.SetRecordsEnabled(false);
  }
}

}  // namespace qx
