// A peer's bytes as the room transport reads them: the first byte chooses
// host or guest, UDP or TCP, where the bytes come from and whether the key
// exchange runs; the rest is one datagram (UDP) or a stream cut into pieces
// whose sizes the next bytes choose (TCP). Every message goes through the
// stream reassembly, the peer checks, the host's side of a join with the
// member table, and the handlers, as the network object hands it on. Afterwards every stored key
// record must be in range: nothing refused may have reached the buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>

#include "data/glb_record.h"
#include "online/support/stub_net.h"
#include "online/transport/host_join.h"
#include "online/transport/key_send_thread.h"
#include "online/transport/msg_reassembler.h"
#include "online/transport/net_receiver.h"
#include "online/transport/peer_check.h"
#include "online/transport/room_table.h"
#include "sound_input/rcv_dt_rec.h"

namespace {

using namespace qx;

struct TRig {
  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  std::mutex RecvKeyLock;
  platform::ManualClock Clock;
  test::TStubNet Net;
  TKeySendThread KeySend{Net, Clock};
  TRoomLog Log{Glb};
  TNetReceiver Receiver{{Glb, RecvKeyLock, KeySend, Net, Log, Clock, nullptr}};
  TRoomTable Table;
  THostJoin HostJoin{Glb, Clock, Table, Log};
};

TRig& Rig() {
  static TRig rig;
  return rig;
}

// The one connection (and address) the bytes come by.
constexpr uint32_t kConnection = 7;
const platform::NetAddress kPeer{platform::kLoopbackIp, 40000};

void Deliver(TRig& rig, TNetRole role, const TPeerSource& from, std::span<const uint8_t> msg) {
  const TPeerCheck check = CheckPeerMessage(role, from, msg);
  if (!check.ok())
    return;
  switch (check.Kind) {
    case nmJoin:
      // No socket: the answer is made and not sent.
      rig.HostJoin.AnswerRequest(nullptr, kPeer, ReadRecord<TNetJoinMsg>(msg));
      return;
    case nmEntry:
      rig.HostJoin.TakeEntry(kConnection, ReadRecord<TNetEntryMsg>(msg));
      return;
    case nmMembers: {
      const TMemberListDecode list = DecodeMemberList(msg);
      if (list.ok())
        rig.Table.ReplaceAll(list.Members);
      break;
    }
    default:
      break;
  }
  rig.Receiver.Handle(check, msg, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  TRig& rig = Rig();
  const uint8_t choice = data[0];
  const bool host = (choice & 1) != 0;
  const bool tcp = (choice & 2) != 0;
  rig.Net.Host = host;
  rig.Net.Own = host ? 0 : 1;
  rig.Glb.Keys.LockStepOn.store((choice & 4) != 0 ? 1 : 0);
  TPeerSource from;
  from.Path = tcp ? TNetPath::kTcp : TNetPath::kUdp;
  from.Slot = (choice & 8) != 0 ? TPeerSource::kNoSlotHeld : (choice >> 4) & 3;
  from.FromHost = (choice & 64) != 0;
  from.FromLobbyCheck = (choice & 128) != 0;
  rig.Table.OpenAsHost("host", kMembers);
  if (!rig.HostJoin.Open((choice & 16) != 0 ? "pw" : "").ok())
    std::abort();  // no secret: the room would not open
  rig.HostJoin.Arrive({kConnection, kPeer});
  const TNetRole role = host ? TNetRole::kHost : TNetRole::kGuest;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (!tcp) {
    Deliver(rig, role, from, rest);
  } else {
    TMsgReassembler stream;
    size_t at = 0;
    while (at < rest.size() && !stream.Bad()) {
      const size_t piece = std::min<size_t>(rest.size() - at, 1 + rest[at] % 97);
      stream.Append(rest.subspan(at, piece));
      at += piece;
      for (const auto& m : stream.Take())
        Deliver(rig, role, from, m);
    }
  }
  rig.HostJoin.Forget(kConnection);
  rig.Receiver.DrainRecords();
  for (const TRcvDtRec& rec : rig.Glb.Keys.RcvDtAll) {
    if (!CheckRcvDtRec(rec).ok())
      std::abort();
  }
  return 0;
}
