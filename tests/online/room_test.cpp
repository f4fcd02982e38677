// A room on real sockets on 127.0.0.1: this process hosts (or joins), the
// other members are test peers (qxnetpeer) in processes of their own. Every
// case runs on clean sockets and again with the fault shim on: datagrams lost,
// duplicated and reordered, TCP written in pieces of 1 to 7 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/lock_step_glue_api.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "online/support/packed_snapshot.h"
#include "online/support/peer_process.h"
#include "online/transport/join_password.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_faults.h"
#include "platform/net_service.h"
#include "platform/tcp_client.h"
#include "platform/tcp_server.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"

namespace qx {
namespace {

using test::NumberAfter;
using test::TPeerProcess;

constexpr uint32_t kFullRoom = kMembers;
constexpr uint32_t kRoomOfTwo = 2;
constexpr int kGuests = 3;
constexpr int64_t kTicksPerSecond = 1'000'000;
constexpr int kResendMs = 300;  // a bare socket asks again when no answer came in this long
constexpr int kWaitStepMs = 1;
constexpr int kHangGuardSteps = 40'000;  // only a hang ends a wait
constexpr int kBurst = 20;               // datagrams sent where one may be lost
constexpr char kFaults[] = "loss=.05,dup=.05,reorder=.05,chunk=7,seed=23";
constexpr char kSnapshotRequestLog[] = "log OhSt:ミラーリング要求";
constexpr char kSecret[] = "secret";
// Other machines, as far as the host can tell: loopback addresses besides 127.0.0.1.
constexpr uint32_t kOtherMachine = platform::kLoopbackIp + 1;
constexpr int kWrongDigests = 300;
constexpr int kAsksPerRepeater = 2;

struct TShim {
  const char* Name;
  const char* Faults;  // null: clean sockets
};

// Waits until `done` holds, polling.
template <typename F>
bool WaitUntil(F done) {
  for (int i = 0; i < kHangGuardSteps; ++i) {
    if (done())
      return true;
    platform::SleepMs(kWaitStepMs);
  }
  return done();
}

// A bare UDP socket, for datagrams no peer of ours would send.
class TRawUdp {
 public:
  // `ip`: the address it sends from (kAnyIp: the system's choice).
  explicit TRawUdp(uint32_t ip = platform::kAnyIp) {
    socket_.Open({ip, 0}, [this](const platform::NetAddress&, std::span<const uint8_t> b) {
      std::lock_guard<std::mutex> guard(lock_);
      got_.emplace_back(b.begin(), b.end());
      changed_.notify_all();
    });
  }
  void SendTo(uint16_t port, std::span<const uint8_t> bytes) {
    socket_.SendTo({platform::kLoopbackIp, port}, bytes);
  }
  uint16_t Port() const { return socket_.LocalPort(); }
  // The next datagram; sends `resend` again while none arrives.
  std::vector<uint8_t> Next(uint16_t port, std::span<const uint8_t> resend) {
    std::unique_lock<std::mutex> guard(lock_);
    for (int i = 0; i < kHangGuardSteps && got_.empty(); ++i) {
      guard.unlock();
      SendTo(port, resend);
      guard.lock();
      changed_.wait_for(guard, std::chrono::milliseconds(kResendMs), [&] { return !got_.empty(); });
    }
    if (got_.empty())
      return {};
    std::vector<uint8_t> first = got_.front();
    got_.clear();  // duplicates of the same answer
    return first;
  }

 private:
  platform::NetService service_;
  platform::UdpSocket socket_{service_};
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> got_;
};

std::vector<uint8_t> JoinRequest(uint32_t protocol) {
  TNetJoinMsg join{{nmJoin, kNoSender, 0}, protocol};
  const auto b = RecordBytes(join);
  return {b.begin(), b.end()};
}

// `count` TCP connections to the host's `port` from `from_ip`, each open.
std::vector<std::unique_ptr<platform::TcpClient>> OpenConnections(
    platform::NetService& service, uint16_t port, size_t count,
    uint32_t from_ip = platform::kAnyIp) {
  std::vector<std::unique_ptr<platform::TcpClient>> open;
  for (size_t i = 0; i < count; ++i) {
    open.push_back(std::make_unique<platform::TcpClient>(service));
    EXPECT_TRUE(
        open.back()->Connect({platform::kLoopbackIp, port}, std::chrono::seconds(5), from_ip).ok());
  }
  return open;
}

// The entry a guest sends after the accepted join `answer`, made for `password`.
std::vector<uint8_t> EntryAnswering(std::span<const uint8_t> answer,
                                    std::string_view password = {}) {
  const TNetJoinAnswerMsg joined = ReadRecord<TNetJoinAnswerMsg>(answer);
  TNetEntryMsg entry{};
  entry.Head = {nmEntry, kNoSender, sizeof(TNetEntryMsg) - kHeaderBytes};
  entry.SeenPort = joined.SeenPort;
  const TJoinDigest digest = JoinDigest(joined.Nonce, password);
  std::memcpy(entry.PasswordDigest, digest.data(), digest.size());
  const auto b = RecordBytes(entry);
  return {b.begin(), b.end()};
}

class RoomTest : public ::testing::TestWithParam<TShim> {
 protected:
  std::shared_ptr<platform::NetFaults> MakeFaults() const {
    if (GetParam().Faults == nullptr)
      return nullptr;
    return std::make_shared<platform::NetFaults>(
        platform::ParseNetFaults(GetParam().Faults).config);
  }
  void Host(uint32_t max_members = kFullRoom, std::string_view password = {}) {
    faults_ = MakeFaults();
    net_.reset();
    glb_.Net.NetEvents.CutFlag.store(0);  // an earlier room of the same test was cut
    net_ = std::make_unique<TTurnqNet>(glb_, clock_, TTurnqNet::TOptions{faults_, nullptr});
    ASSERT_EQ(net_->MakeRoom(0, max_members, "host", password), mrMade);
    port_ = net_->RoomPort();
  }
  std::unique_ptr<TPeerProcess> Guest(const std::string& name,
                                      std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--join", "127.0.0.1:" + std::to_string(port_), "--name",
                                     name};
    if (GetParam().Faults != nullptr)
      args.insert(args.end(), {"--net-faults", GetParam().Faults});
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<TPeerProcess>(QX_NETPEER, args);
  }
  static int JoinResult(TPeerProcess& p) {
    const auto line = p.WaitForPrefix("joined ");
    return line ? NumberAfter(*line, "joined") : -1;
  }
  static int SlotOf(TPeerProcess& p) {
    const auto line =
        p.WaitFor([](const std::string& l) { return l.rfind("slot ", 0) == 0 && l != "slot 0"; });
    return line ? NumberAfter(*line, "slot") : -1;
  }
  void BurstToGuests() {
    TNetCtrlMsg msg{};
    msg.Head = {nmCtrl, 0, sizeof(TNetCtrlMsg) - kHeaderBytes};
    msg.Op = ohSnapshotRequest;
    for (int i = 0; i < kBurst; ++i)
      net_->Send(RecordBytes(msg), false);
  }

  // The guest plays as far as a room goes before its match: the host measures its round trip
  // (pings and echoes by UDP, the end of the series and its answer by TCP), which starts the
  // sync, and a chat line the guest writes reaches the host.
  void ExpectGuestPlays(TPeerProcess& guest, int slot) {
    glb_.Net.RsvEv.store(0);
    net_->KeySend().StartMeasure(static_cast<uint32_t>(slot));
    EXPECT_TRUE(WaitUntil([&] { return glb_.Net.RsvEv.load() == kEvSyncStart; }));
    EXPECT_TRUE(guest.WaitForPrefix("log 往復時間平均").has_value());
    const std::string line = "hello from " + std::to_string(slot);
    guest.Command("chat " + line);
    bool heard = false;
    EXPECT_TRUE(WaitUntil([&] {
      for (const TRoomLine& l : net_->Log().Take())
        heard = heard || (l.ChatSlot == static_cast<uint32_t>(slot) && l.Text == line);
      return heard;
    }));
    EXPECT_EQ(glb_.Net.NetEvents.CutFlag.load(), 0);
  }
  // Connection-log lines that contain `text`.
  size_t LogLinesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : glb_.ConnectLog())
      n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  TGlobalVEK glb_{TGlobalVEK::NoFile{}};
  platform::ManualClock clock_{kTicksPerSecond};
  std::shared_ptr<platform::NetFaults> faults_;
  std::unique_ptr<TTurnqNet> net_;
  uint16_t port_ = 0;
};

// The host measures a member's round trip: pings by UDP (some may be lost),
// the end of the series and its answer by TCP; the answer posts the sync start.
TEST_P(RoomTest, AMeasurementOverTheRoomEndsWithTheSyncStart) {
  Host();
  auto guest = Guest("one");
  ASSERT_EQ(JoinResult(*guest), jrJoined);
  ASSERT_EQ(SlotOf(*guest), 1);
  net_->KeySend().StartMeasure(1);
  EXPECT_TRUE(WaitUntil([&] { return glb_.Net.RsvEv.load() == kEvSyncStart; }));
  constexpr uint8_t kHostKeyDelay = 8;  // the host plays with 8 frames whatever it measured
  EXPECT_EQ(glb_.Keys.KeyDelay.load(), kHostKeyDelay);
  EXPECT_TRUE(guest->WaitForPrefix("log 往復時間平均").has_value());
}

TEST_P(RoomTest, APortCheckProbeCountsOnlyFromTheLobbyWhileTheCheckRuns) {
  Host();
  TRawUdp lobby;
  TNetProbeMsg probe{{nmUdpCheck, 0, 0}};
  const uint64_t dropped = net_->DroppedCount();
  lobby.SendTo(port_, RecordBytes(probe));
  EXPECT_TRUE(WaitUntil([&] { return net_->DroppedCount() == dropped + 1; })) << "no check runs";
  EXPECT_FALSE(net_->UdpProbeSeen());
  net_->SetPortCheck(true, platform::kLoopbackIp);
  lobby.SendTo(port_, RecordBytes(probe));
  EXPECT_TRUE(WaitUntil([&] { return net_->UdpProbeSeen(); }));
}

TEST_P(RoomTest, AJoinIsAcceptedAndTheGuestLearnsItsSlot) {
  Host();
  auto guest = Guest("one");
  EXPECT_EQ(JoinResult(*guest), jrJoined);
  EXPECT_EQ(SlotOf(*guest), 1);
  EXPECT_TRUE(WaitUntil([&] { return net_->MemberCount() == 2; }));
  EXPECT_TRUE(net_->IsMember(1));
}

TEST_P(RoomTest, ThreeGuestsFromOneAddressJoinAndTheHostsUdpReachesEach) {
  Host();
  std::vector<std::unique_ptr<TPeerProcess>> guests;
  for (int i = 0; i < kGuests; ++i)
    guests.push_back(Guest("g" + std::to_string(i)));
  std::set<int> slots;
  for (auto& g : guests) {
    EXPECT_EQ(JoinResult(*g), jrJoined);
    slots.insert(SlotOf(*g));
  }
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
  ASSERT_TRUE(WaitUntil([&] { return net_->MemberCount() == kFullRoom; }));
  BurstToGuests();
  for (auto& g : guests)
    EXPECT_TRUE(g->WaitForPrefix(kSnapshotRequestLog).has_value());
  if (faults_) {
    // The shim did its work on what the host sent.
    const platform::NetFaultCounts all = faults_->Totals();
    EXPECT_GT(all.split, 0u);
    EXPECT_GT(all.dropped + all.duplicated + all.reordered, 0u);
  }
}

// A guest made by hand, which then sends what no peer of ours sends.
TEST_P(RoomTest, ForgedAndMalformedMessagesFromAMemberAreDroppedAndChangeNothing) {
  Host();
  glb_.Keys.LockStepOn.store(1);
  glb_.Keys.KeyDelay.store(kUsedDelay);  // the exchange runs with the room's delay
  TRawUdp udp;
  const std::vector<uint8_t> answer = udp.Next(port_, JoinRequest(kNetProtocol));
  ASSERT_EQ(ReadHeader(answer).Kind, nmJoinOk);
  platform::NetService service;
  platform::TcpClient tcp(service);
  ASSERT_TRUE(tcp.Connect({platform::kLoopbackIp, port_}, std::chrono::seconds(5)).ok());
  ASSERT_TRUE(tcp.Send(EntryAnswering(answer)).ok());
  ASSERT_TRUE(WaitUntil([&] { return net_->MemberCount() == 2; }));
  constexpr uint32_t kSlot = 1;
  constexpr uint32_t kOtherSlot = 2;
  const auto msg = [](uint32_t kind, uint32_t sender, uint32_t payload) {
    std::vector<uint8_t> m(kHeaderBytes + payload, 0);
    const TNetMsgHeader head{kind, sender, payload};
    std::memcpy(m.data(), &head, sizeof(head));
    return m;
  };
  constexpr uint32_t kKeyPayload = kKeyMsgBytes - kHeaderBytes;
  const std::vector<std::vector<uint8_t>> forged_tcp = {
      msg(nmSnapshot, kSlot, kSnapshotKeyBytes + 8),
      msg(nmMembers, kSlot, sizeof(TNetMemberTable)),
      msg(nmTeam, kSlot, 8),
      msg(nmKeyToHost, kOtherSlot, kKeyPayload),
      msg(nmCtrl, kNoSender, sizeof(TNetCtrlMsg) - kHeaderBytes),
      msg(nmChatToHost, kSlot, kMaxTextBytes + 1),
      msg(nmRecord, kSlot, 8),  // taken by its kind, refused by its packed content
  };
  const std::vector<std::vector<uint8_t>> forged_udp = {
      msg(nmKeyToHost, kOtherSlot, kKeyPayload),
      msg(nmKeysToGuests, kSlot, kMembers * kKeyRecordSize),
      msg(nmKeyToHost, kSlot, kKeyPayload - 1),
  };
  const auto before = glb_.Keys.RcvDtAll;
  const uint64_t dropped = net_->DroppedCount();
  for (const auto& m : forged_tcp)
    ASSERT_TRUE(tcp.Send(m).ok());
  for (const auto& m : forged_udp)
    udp.SendTo(port_, m);
  TRawUdp stranger;
  stranger.SendTo(port_, msg(nmKeyToHost, kSlot, kKeyPayload));
  const uint64_t expected = dropped + forged_tcp.size() + forged_udp.size() + 1;
  EXPECT_TRUE(WaitUntil([&] { return net_->DroppedCount() == expected; })) << net_->DroppedCount();
  EXPECT_EQ(glb_.Keys.RcvDtAll, before);
  EXPECT_EQ(net_->MemberCount(), 2u);
  EXPECT_EQ(net_->Members()[kSlot].Used, 1);
  // The same channel carries a good record, and a header past the limit closes it.
  std::vector<uint8_t> good = msg(nmKeyToHost, kSlot, kKeyPayload);
  constexpr uint32_t kFrame = 5;
  std::memcpy(good.data() + kHeaderBytes, &kFrame, sizeof(kFrame));
  for (int i = 0; i < kBurst; ++i)
    udp.SendTo(port_, good);
  EXPECT_TRUE(WaitUntil([&] { return glb_.Keys.RcvDtAll[kSlot].Frame == kFrame; }));
  ASSERT_TRUE(tcp.Send(msg(nmChatToHost, kSlot, 0)).ok());
  std::vector<uint8_t> over(kHeaderBytes, 0);
  const TNetMsgHeader head{nmTeam, kSlot, kMaxPayload + 1};
  std::memcpy(over.data(), &head, sizeof(head));
  ASSERT_TRUE(tcp.Send(over).ok());
  EXPECT_TRUE(WaitUntil([&] { return tcp.Poll().disconnected; }));
  EXPECT_TRUE(WaitUntil([&] { return net_->MemberCount() == 1; }));
}

TEST_P(RoomTest, AFullRoomRefusesTheJoin) {
  Host(kRoomOfTwo);
  auto first = Guest("first");
  ASSERT_EQ(JoinResult(*first), jrJoined);
  ASSERT_TRUE(WaitUntil([&] { return net_->MemberCount() == kRoomOfTwo; }));
  auto second = Guest("second");
  EXPECT_EQ(JoinResult(*second), jrRoomFull);
}

TEST_P(RoomTest, AWrongProtocolNumberIsAnsweredAsSuch) {
  Host();
  TRawUdp raw;
  const std::vector<uint8_t> answer = raw.Next(port_, JoinRequest(kNetProtocol + 1));
  ASSERT_EQ(answer.size(), sizeof(TNetJoinRefusalMsg));
  EXPECT_EQ(ReadHeader(answer).Kind, nmBadVersion);
  EXPECT_EQ(ReadRecord<TNetJoinRefusalMsg>(answer).SeenPort, raw.Port());
}

// The host keeps nothing for a join it answered: joiners that never enter hold no place, each
// is accepted at once with a nonce of its own port, and one answer holds one place at a time.
TEST_P(RoomTest, JoinsThatNeverEnterHoldNothingAndAnAnswerHoldsOnePlaceAtATime) {
  Host();
  TRawUdp first, second, third;
  const std::vector<uint8_t> accepted = first.Next(port_, JoinRequest(kNetProtocol));
  ASSERT_EQ(ReadHeader(accepted).Kind, nmJoinOk);
  EXPECT_EQ(ReadRecord<TNetJoinAnswerMsg>(accepted).SeenPort, first.Port());
  const std::vector<uint8_t> also = second.Next(port_, JoinRequest(kNetProtocol));
  ASSERT_EQ(ReadHeader(also).Kind, nmJoinOk) << "no join waits for another";
  EXPECT_EQ(ReadRecord<TNetJoinAnswerMsg>(also).SeenPort, second.Port());
  const std::vector<uint8_t> last = third.Next(port_, JoinRequest(kNetProtocol));
  ASSERT_EQ(ReadHeader(last).Kind, nmJoinOk);

  // The third answer's entry, sent on three connections, takes one place.
  platform::NetService service;
  const auto copies = OpenConnections(service, port_, kGuests);
  for (const auto& copy : copies)
    ASSERT_TRUE(copy->Send(EntryAnswering(last)).ok());
  const auto taken = [](platform::TcpClient& c) {
    bool listed = false;
    EXPECT_TRUE(WaitUntil([&] {
      const platform::TcpClient::Received got = c.Poll();
      listed = !got.bytes.empty();
      return listed || got.disconnected;
    }));
    return listed;
  };
  platform::TcpClient* member = nullptr;
  for (const auto& copy : copies) {
    if (taken(*copy))
      member = copy.get();
  }
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(net_->MemberCount(), 2u);
  EXPECT_EQ(LogLinesWith("entry with a join answer a member holds"), copies.size() - 1);

  // Once that member has gone, the same joiner comes again with it and is taken.
  member->Close();
  ASSERT_TRUE(WaitUntil([&] { return net_->MemberCount() == 1; }));
  const auto again = OpenConnections(service, port_, 1);
  ASSERT_TRUE(again.front()->Send(EntryAnswering(last)).ok());
  EXPECT_TRUE(taken(*again.front()));
  EXPECT_EQ(net_->MemberCount(), 2u);
}

TEST_P(RoomTest, AStrayJoinRequestAtAGuestIsIgnored) {
  Host();
  auto guest = Guest("one");
  const auto joined = guest->WaitForPrefix("joined ");
  ASSERT_TRUE(joined);
  ASSERT_EQ(SlotOf(*guest), 1);
  TRawUdp raw;
  raw.SendTo(static_cast<uint16_t>(NumberAfter(*joined, "udp")), JoinRequest(kNetProtocol));
  EXPECT_TRUE(guest->WaitForPrefix("log dropped udp").has_value());
  guest->Command("members");
  EXPECT_EQ(guest->WaitForPrefix("members ").value_or(""), "members 2");
}

TEST_P(RoomTest, AnEntryWithoutAnAnsweredJoinIsRefused) {
  Host();
  platform::NetService service;
  platform::TcpClient raw(service);
  ASSERT_TRUE(raw.Connect({platform::kLoopbackIp, port_}, std::chrono::seconds(5)).ok());
  TNetEntryMsg entry{};
  entry.Head = {nmEntry, kNoSender, sizeof(TNetEntryMsg) - kHeaderBytes};
  entry.SeenPort = raw.LocalAddress().port;
  ASSERT_TRUE(raw.Send(RecordBytes(entry)).ok());
  EXPECT_TRUE(WaitUntil([&] { return raw.Poll().disconnected; }));
  EXPECT_EQ(net_->MemberCount(), 1u);
}

TEST_P(RoomTest, ALockedRoomAdmitsTheRightPasswordAndRefusesAWrongOne) {
  Host(kFullRoom, "secret");
  auto right = Guest("right", {"--password", "secret"});
  EXPECT_EQ(JoinResult(*right), jrJoined);
  EXPECT_EQ(SlotOf(*right), 1);
  auto wrong = Guest("wrong", {"--password", "guess"});
  EXPECT_EQ(JoinResult(*wrong), jrEntryRefused) << "the host closed the entry's connection";
  wrong->Command("members");
  EXPECT_EQ(wrong->WaitForPrefix("members ").value_or(""), "members 0");
  EXPECT_FALSE(std::count(wrong->Seen().begin(), wrong->Seen().end(), "cut"))
      << "a refused join is no room that was cut";
  EXPECT_EQ(net_->MemberCount(), 2u);
}

TEST_P(RoomTest, AGuestWhoJoinsAfterTheRelayStoppedGetsTheMemberList) {
  Host();
  net_->StopRelay();
  auto late = Guest("late");
  EXPECT_EQ(JoinResult(*late), jrJoined);
  EXPECT_EQ(SlotOf(*late), 1);
}

TEST_P(RoomTest, ChatIsRelayedToTheOtherMembers) {
  Host();
  auto writer = Guest("writer");
  auto reader = Guest("reader");
  ASSERT_EQ(JoinResult(*writer), jrJoined);
  ASSERT_EQ(JoinResult(*reader), jrJoined);
  const int writer_slot = SlotOf(*writer);
  ASSERT_GT(SlotOf(*reader), 0);
  writer->Command("chat hello");
  EXPECT_TRUE(reader->WaitForPrefix("chat " + std::to_string(writer_slot) + " hello").has_value());
}

// A member's control text is read as name=value lines, the first "bt" line deciding; every
// message but the frame records shows in the room log as it arrives.
TEST_P(RoomTest, ControlTextsAreReadLineByLineAndEachArrivalIsInTheRoomLog) {
  struct TCase {
    const char* Name;
    const char* Text;  // as the peer's command writes it: \r and \n for the line ends
    size_t Bytes;      // the text's bytes on the wire
    bool LoadEnd;
  };
  const TCase cases[] = {
      {"one line", "bt=loadend", 10, true},
      {"after another line, LF", "name=qx\\nbt=loadend", 18, true},
      {"after another line, CR LF", "name=qx\\r\\nbt=loadend", 19, true},
      {"after another line, CR", "name=qx\\rbt=loadend", 18, true},
      {"the first bt line decides", "bt=enemydt\\r\\nbt=loadend", 22, false},
      {"another value", "bt=loadnow", 10, false},
      {"another key", "xbt=loadend", 11, false},
      {"no bt line", "name=qx", 7, false},
  };
  Host();
  auto guest = Guest("one");
  ASSERT_EQ(JoinResult(*guest), jrJoined);
  ASSERT_EQ(SlotOf(*guest), 1);
  std::vector<TRoomLine> lines;
  int marker = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    glb_.Net.NetEvents.LoadEndSeen.store(0);
    lines.clear();
    guest->Command(std::string("text ") + c.Text);
    // A chat line after it on the same stream: once it is in, the text has been read.
    const std::string done = "done-" + std::to_string(++marker);
    guest->Command("chat " + done);
    ASSERT_TRUE(WaitUntil([&] {
      for (TRoomLine& line : net_->Log().Take())
        lines.push_back(std::move(line));
      return std::any_of(lines.begin(), lines.end(),
                         [&](const TRoomLine& l) { return l.ChatSlot == 1 && l.Text == done; });
    }));
    EXPECT_EQ(glb_.Net.NetEvents.LoadEndSeen.load() != 0, c.LoadEnd);
    const std::string arrival = platform::Utf8ToCp932("なんかきた:102 ID:1 DataLen:") +
                                std::to_string(kHeaderBytes + c.Bytes) +
                                " Len:" + std::to_string(c.Bytes);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TRoomLine& l) {
      return l.ChatSlot == TRoomLine::kNotChat && l.Text == arrival;
    })) << "the arrival's line in the room log";
  }
}

TEST_P(RoomTest, ASnapshotFillingOneMessageArrivesAndALargerOneIsNotSent) {
  Host();
  auto guest = Guest("one");
  ASSERT_EQ(JoinResult(*guest), jrJoined);
  ASSERT_EQ(SlotOf(*guest), 1);
  const std::array<TRcvDtRec, kMembers> keys{};
  const std::vector<uint8_t> larger(kMaxPackedSnapshot + 1, 0);
  EXPECT_FALSE(net_->KeySend().SendSnapshot(larger, keys));
  ASSERT_TRUE(net_->KeySend().SendSnapshot(test::PackedSnapshotOf(kMaxPackedSnapshot), keys));
  EXPECT_TRUE(
      guest->WaitForPrefix("log なんかきた:6 ID:0 DataLen:" + std::to_string(kMaxNetMessage))
          .has_value());
  guest->Command("dropped");
  EXPECT_EQ(guest->WaitForPrefix("dropped ").value_or(""), "dropped 0");
}

// While the exchange runs, a guest in it is shown only the members the host started, so it never
// waits for a newcomer the host did not start; the newcomer sees every member, itself among them,
// and once it is started every guest sees it.
TEST_P(RoomTest, AGuestInTheExchangeIsShownOnlyTheMembersTheHostStarted) {
  constexpr char kListCame[] = "log なんかきた:4 ";
  Host();
  auto first = Guest("one");
  ASSERT_EQ(JoinResult(*first), jrJoined);
  ASSERT_EQ(SlotOf(*first), 1);  // its list came
  glb_.Keys.InExchange.Start([](int32_t m) { return m == 0 || m == 1; });
  glb_.Keys.LockStepOn.store(1);
  auto newcomer = Guest("two");
  ASSERT_EQ(JoinResult(*newcomer), jrJoined);
  ASSERT_EQ(SlotOf(*newcomer), 2);
  EXPECT_TRUE(newcomer->WaitForPrefix("members 3").has_value());
  ASSERT_TRUE(first->WaitForPrefix(kListCame).has_value()) << "the list of the newcomer's entry";
  first->Command("members");
  EXPECT_EQ(first->WaitForPrefix("members ").value_or(""), "members 2");
  glb_.Keys.InExchange.Add(2);
  net_->SendMemberLists();
  EXPECT_TRUE(first->WaitForPrefix("members 3").has_value());
}

// A newcomer the host has not started, whose connection is lost, leaves alone: the members of
// the exchange are sent the list without it and play on. A started member's loss ends the room.
TEST_P(RoomTest, ALostNewcomerLeavesAloneAndALostStartedMemberEndsTheRoom) {
  constexpr char kListCame[] = "log なんかきた:4 ";
  Host();
  auto first = Guest("one");
  ASSERT_EQ(JoinResult(*first), jrJoined);
  ASSERT_EQ(SlotOf(*first), 1);
  glb_.Keys.InExchange.Start([](int32_t m) { return m == 0 || m == 1; });
  glb_.Keys.LockStepOn.store(1);
  auto newcomer = Guest("two");
  ASSERT_EQ(JoinResult(*newcomer), jrJoined);
  ASSERT_EQ(SlotOf(*newcomer), 2);
  ASSERT_TRUE(first->WaitForPrefix(kListCame).has_value()) << "the list of the newcomer's entry";
  newcomer->Kill();
  EXPECT_TRUE(first->WaitForPrefix(kListCame).has_value()) << "the list after the newcomer went";
  EXPECT_EQ(net_->MemberCount(), 2u);
  EXPECT_EQ(glb_.Net.NetEvents.CutFlag.load(), 0);
  EXPECT_EQ(glb_.Keys.LockStepOn.load(), 1);
  first->Kill();
  EXPECT_TRUE(WaitUntil([&] { return glb_.Net.NetEvents.CutFlag.load() != 0; }));
  EXPECT_EQ(glb_.Keys.LockStepOn.load(), 0);
}

TEST_P(RoomTest, AGuestThatLeavesIsRemoved) {
  Host();
  auto guest = Guest("one");
  ASSERT_EQ(JoinResult(*guest), jrJoined);
  ASSERT_EQ(SlotOf(*guest), 1);
  guest->Command("leave");
  EXPECT_TRUE(WaitUntil([&] { return net_->MemberCount() == 1; }));
  EXPECT_EQ(glb_.Net.NetEvents.CutFlag.load(), 0) << "a member who leaves does not cut the room";
}

// Silent connections (a few, and a crowd) that never send an entry hold no place in the room:
// a guest who comes while they are open joins and plays, and each of them is closed, the
// last ones once the entry deadline has passed on the host's clock.
TEST_P(RoomTest, SilentConnectionsNeitherKeepAGuestOutNorStayOpen) {
  for (const int silent : {4, 200}) {
    SCOPED_TRACE(std::to_string(silent) + " silent connections");
    Host();
    platform::NetService service;
    const auto idle = OpenConnections(service, port_, static_cast<size_t>(silent));
    auto guest = Guest("one");
    ASSERT_EQ(JoinResult(*guest), jrJoined);
    ASSERT_EQ(SlotOf(*guest), 1);
    ExpectGuestPlays(*guest, 1);
    clock_.Advance(TEntryGate::kEntryDeadlineMs * kTicksPerSecond / 1000);
    for (const auto& c : idle)
      ASSERT_TRUE(WaitUntil([&] { return c->Poll().disconnected; }));
    EXPECT_EQ(net_->MemberCount(), 2u);
    EXPECT_EQ(glb_.Net.NetEvents.CutFlag.load(), 0) << "the guest is still in";
  }
}

// Silent connections from a crowd of other machines, each opening more than its cap. From one
// address fewer than the door fills from, they leave a place: a guest joins. From as many as
// fill it, within their grace, a guest is told that the room is busy (nothing worse); once
// they are past their grace, the next guest gets in in the place of one of them.
TEST_P(RoomTest, ADoorFullOfSilentConnectionsSaysBusyUntilTheirGraceHasPassed) {
  constexpr uint32_t kCrowdMachines = 0x7F000100u;  // 127.0.1.0 and up
  constexpr size_t kCap = TEntryGate::kMaxWaitingPerAddress;
  Host();
  platform::NetService service;
  std::vector<std::unique_ptr<platform::TcpClient>> crowd;
  const auto open = [&](uint32_t address, size_t count) {
    for (auto& c : OpenConnections(service, port_, count, kCrowdMachines + address))
      crowd.push_back(std::move(c));
  };
  for (uint32_t a = 0; a + 1 < TEntryGate::kCrowdAddresses; ++a)
    open(a, kCap + 1);
  auto first = Guest("first");
  ASSERT_EQ(JoinResult(*first), jrJoined);
  ASSERT_EQ(SlotOf(*first), 1);
  first->Command("leave");
  ASSERT_TRUE(WaitUntil([&] { return net_->MemberCount() == 1; }));

  open(TEntryGate::kCrowdAddresses - 1, kCap);
  TRawUdp asker;
  ASSERT_TRUE(WaitUntil([&] {
    return ReadHeader(asker.Next(port_, JoinRequest(kNetProtocol))).Kind == nmBusy;
  })) << "the door never filled";
  auto told_busy = Guest("busy");
  EXPECT_EQ(JoinResult(*told_busy), jrRoomBusy);

  clock_.Advance(TEntryGate::kEntryGraceMs * kTicksPerSecond / 1000);
  auto next = Guest("next");
  ASSERT_EQ(JoinResult(*next), jrJoined);
  ASSERT_EQ(SlotOf(*next), 1);
  ExpectGuestPlays(*next, 1);
  EXPECT_EQ(LogLinesWith("closed a connection without an entry to let another in"),
            TEntryGate::kCrowdAddresses - 1 + 1)
      << "each address's own at its cap, then one for the next guest";
}

// Sockets that ask to join again and again, from one other machine and from eight: each
// request is answered, accepted, and holds nothing, so a guest who comes after them joins.
TEST_P(RoomTest, JoinRequestsAskedAgainAndAgainDoNotKeepAGuestOut) {
  struct TRepeaters {
    const char* What;
    uint32_t Addresses;  // the eight sockets spread over this many addresses
  };
  constexpr size_t kRepeaters = 8;
  for (const TRepeaters& r :
       {TRepeaters{"from one address", 1}, TRepeaters{"from eight addresses", 8}}) {
    SCOPED_TRACE(r.What);
    Host();
    std::vector<std::unique_ptr<TRawUdp>> repeaters;
    for (size_t i = 0; i < kRepeaters; ++i) {
      repeaters.push_back(std::make_unique<TRawUdp>(kOtherMachine + i % r.Addresses));
      for (int ask = 0; ask < kAsksPerRepeater; ++ask) {
        const std::vector<uint8_t> answer =
            repeaters.back()->Next(port_, JoinRequest(kNetProtocol));
        ASSERT_EQ(answer.size(), sizeof(TNetJoinAnswerMsg));
        EXPECT_EQ(ReadHeader(answer).Kind, nmJoinOk);
      }
    }
    auto guest = Guest("one");
    ASSERT_EQ(JoinResult(*guest), jrJoined);
    ASSERT_EQ(SlotOf(*guest), 1);
    ExpectGuestPlays(*guest, 1);
  }
}

// A stranger at another machine who knows only the host's address: its join answered, its
// entry made with a guessed password, again and again.
class TGuesser {
 public:
  explicit TGuesser(uint16_t port) : port_(port) {}
  // One entry made with `password`; true when it was taken (the member list came).
  bool Enter(std::string_view password) {
    const std::vector<uint8_t> answer = udp_.Next(port_, JoinRequest(kNetProtocol));
    if (answer.size() != sizeof(TNetJoinAnswerMsg))
      return false;
    const TNetJoinAnswerMsg joined = ReadRecord<TNetJoinAnswerMsg>(answer);
    auto tcp = std::make_unique<platform::TcpClient>(service_);
    if (!tcp->Connect({platform::kLoopbackIp, port_}, std::chrono::seconds(5), kOtherMachine).ok())
      return false;
    TNetEntryMsg entry{};
    entry.Head = {nmEntry, kNoSender, sizeof(TNetEntryMsg) - kHeaderBytes};
    entry.SeenPort = joined.SeenPort;
    entry.MemberId = ++member_id_;
    const TJoinDigest digest = JoinDigest(joined.Nonce, password);
    std::memcpy(entry.PasswordDigest, digest.data(), digest.size());
    if (!tcp->Send(RecordBytes(entry)).ok())
      return false;
    bool taken = false;
    WaitUntil([&] {
      const platform::TcpClient::Received got = tcp->Poll();
      taken = !got.bytes.empty();
      return taken || got.disconnected;
    });
    if (taken)
      members_.push_back(std::move(tcp));  // a member stays while its connection does
    return taken;
  }

 private:
  const uint16_t port_;
  platform::NetService service_;
  TRawUdp udp_{kOtherMachine};
  uint32_t member_id_ = 0;
  std::vector<std::unique_ptr<platform::TcpClient>> members_;
};

// On clean sockets only: a duplicated join answer that came late would give the guesser an old
// nonce, and so a wrong digest where the test means the right one.
class RoomGuessTest : public RoomTest {};

TEST_P(RoomGuessTest, WrongPasswordsFromOneAddressAreSoonRefusedUncheckedUntilTheWindowHasPassed) {
  Host(kFullRoom, kSecret);
  TGuesser guesser(port_);
  for (int i = 0; i < kWrongDigests; ++i)
    ASSERT_FALSE(guesser.Enter("guess" + std::to_string(i))) << i;
  const std::string checked = "dropped tcp: wrong room password";
  const std::string unchecked = "dropped tcp: too many wrong room passwords";
  EXPECT_EQ(LogLinesWith(checked), static_cast<size_t>(TEntryGate::kWrongEntriesPerWindow));
  EXPECT_EQ(LogLinesWith(unchecked),
            static_cast<size_t>(kWrongDigests - TEntryGate::kWrongEntriesPerWindow));

  // A guest at another address is not held back.
  auto guest = Guest("one", {"--password", kSecret});
  ASSERT_EQ(JoinResult(*guest), jrJoined);
  ASSERT_EQ(SlotOf(*guest), 1);
  ExpectGuestPlays(*guest, 1);

  // The guesser's address: even the right password is refused unchecked while the window
  // lasts, and taken once it has passed.
  EXPECT_FALSE(guesser.Enter(kSecret));
  EXPECT_EQ(LogLinesWith(checked), static_cast<size_t>(TEntryGate::kWrongEntriesPerWindow));
  clock_.Advance(TEntryGate::kWrongEntryWindowMs * kTicksPerSecond / 1000);
  EXPECT_TRUE(guesser.Enter(kSecret));
  EXPECT_TRUE(WaitUntil([&] { return net_->MemberCount() == 3; }));
}

INSTANTIATE_TEST_SUITE_P(Sockets, RoomTest,
                         ::testing::Values(TShim{"Clean", nullptr}, TShim{"WithFaults", kFaults}),
                         [](const auto& info) { return std::string(info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Sockets, RoomGuessTest, ::testing::Values(TShim{"Clean", nullptr}),
                         [](const auto& info) { return std::string(info.param.Name); });

// This process joins a room hosted by a test peer.
class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<TPeerProcess>(
        QX_NETPEER, std::vector<std::string>{"--host", "0", "--name", "host"});
    const auto made = host_->WaitForPrefix("made ");
    ASSERT_TRUE(made);
    ASSERT_EQ(NumberAfter(*made, "made"), mrMade);
    port_ = static_cast<uint16_t>(NumberAfter(*made, "port"));
  }
  bool PollUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
      net_.PollClient();
      return done();
    });
  }

  TGlobalVEK glb_{TGlobalVEK::NoFile{}};
  TTurnqNet net_{glb_, platform::SystemClock(), {}};
  std::unique_ptr<TPeerProcess> host_;
  uint16_t port_ = 0;
};

TEST_F(GuestTest, ABusyUdpPortIsPassedOverAndJoiningLeavesTheMatchRandomNumbersAlone) {
  TRawUdp taken;
  const uint32_t seed = RandSeed;
  ASSERT_EQ(net_.JoinRoom("127.0.0.1:" + std::to_string(port_), taken.Port(), "guest"), jrJoined);
  EXPECT_NE(net_.LocalUdpPort(), taken.Port());
  EXPECT_TRUE(PollUntil([&] { return net_.OwnSlot() == 1; }));
  EXPECT_EQ(RandSeed, seed);
}

TEST_F(GuestTest, TheHostLeavingCutsTheRoomButTheGuestsOwnDisconnectDoesNot) {
  ASSERT_EQ(net_.JoinRoom("127.0.0.1:" + std::to_string(port_), 0, "guest"), jrJoined);
  ASSERT_TRUE(PollUntil([&] { return net_.OwnSlot() == 1; }));
  host_->Finish();
  EXPECT_TRUE(PollUntil([&] { return glb_.Net.NetEvents.CutFlag.load() == 1; }));
  EXPECT_FALSE(net_.IsActive());
  EXPECT_TRUE(net_.IsMember(1)) << "the member table keeps its contents";

  glb_.Net.NetEvents.CutFlag.store(0);
  auto second = std::make_unique<TPeerProcess>(QX_NETPEER, std::vector<std::string>{"--host", "0"});
  const auto made = second->WaitForPrefix("made ");
  ASSERT_TRUE(made);
  ASSERT_EQ(net_.JoinRoom("127.0.0.1:" + std::to_string(NumberAfter(*made, "port")), 0, "guest"),
            jrJoined);
  ASSERT_TRUE(PollUntil([&] { return net_.OwnSlot() == 1; }));
  net_.Disconnect();
  EXPECT_FALSE(net_.PollClient());
  EXPECT_EQ(glb_.Net.NetEvents.CutFlag.load(), 0);
}

// A room port that another program here holds: the result names the socket that failed, and
// the room log says the port is in use on this machine.
TEST(RoomMake, APortTakenHereIsNamedWithTheSocketThatFailed) {
  platform::NetService service;
  TRawUdp udp_holder;
  platform::TcpServer tcp_holder(service);
  ASSERT_TRUE(tcp_holder.Listen({platform::kAnyIp, 0}, 1, {}).ok());
  struct TTaken {
    const char* Protocol;
    uint16_t Port;
    int Result;
  };
  for (const TTaken& taken : {TTaken{"UDP", udp_holder.Port(), mrUdpFailed},
                              TTaken{"TCP", tcp_holder.LocalPort(), mrTcpFailed}}) {
    SCOPED_TRACE(taken.Protocol);
    TGlobalVEK glb(TGlobalVEK::NoFile{});
    TTurnqNet net(glb, platform::SystemClock(), {});
    EXPECT_EQ(net.MakeRoom(taken.Port, kFullRoom, "host"), taken.Result);
    EXPECT_FALSE(net.IsActive());
    const std::string said =
        taken.Protocol + std::to_string(taken.Port) +
        platform::Utf8ToCp932("番ポートはこのパソコンの他のプログラムが使用中です");
    bool room_said = false;
    for (const TRoomLine& line : net.Log().Take())
      room_said = room_said || line.Text == said;
    EXPECT_TRUE(room_said);
  }
}

// Nobody at the address: five requests go unanswered.
TEST(RoomJoin, NoHostGivesNoAnswer) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  uint16_t silent_port = 0;
  {
    TRawUdp closed;
    silent_port = closed.Port();
  }
  TTurnqNet net(glb, platform::SystemClock(), {});
  EXPECT_EQ(net.JoinRoom("127.0.0.1:" + std::to_string(silent_port), 0, "lonely"), jrNoAnswer);
  EXPECT_FALSE(net.IsActive());
}

// A join started in the background to a host that keeps silent, and left (Disconnect) while
// it waits: it ends as called off, not after its time-out, and leaves the game in no room with
// no socket open, so the host's late answer finds nobody.
TEST(RoomJoin, AJoinLeftWhileItWaitsEndsCalledOffAndOpensNothing) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TRawUdp silent_host;
  TTurnqNet net(glb, platform::SystemClock(), {});
  net.StartJoin("127.0.0.1:" + std::to_string(silent_host.Port()), 0, "leaver", "");
  ASSERT_TRUE(WaitUntil([&] { return net.LocalUdpPort() != 0; })) << "the join never began";
  const uint16_t guest_port = net.LocalUdpPort();
  net.Disconnect();
  std::optional<int> outcome;
  ASSERT_TRUE(WaitUntil([&] { return (outcome = net.TakeJoinOutcome()).has_value(); }));
  EXPECT_EQ(*outcome, jrCalledOff);
  TNetJoinAnswerMsg late{};
  late.Head = {nmJoinOk, 0, sizeof(late) - kHeaderBytes};
  silent_host.SendTo(guest_port, RecordBytes(late));
  EXPECT_FALSE(net.IsActive());
  EXPECT_EQ(net.LocalUdpPort(), 0);
  EXPECT_FALSE(net.TakeJoinOutcome().has_value()) << "an outcome is taken once";
}

TEST(RoomJoin, ABadAddressIsRefusedBeforeAnythingIsSent) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TTurnqNet net(glb, platform::SystemClock(), {});
  for (const char* text :
       {"", "127.0.0", "127.0.0.1:", "127.0.0.1:70000", "1.2.3.4.5", "01.2.3.4"}) {
    EXPECT_EQ(net.JoinRoom(text, 0, "x"), jrBadAddress) << text;
  }
}

}  // namespace
}  // namespace qx
