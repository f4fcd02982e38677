/*
 * Exercises the TCP client and server and the fault shim over loopback, through one NetService per
 * test. Host wraps a listening TcpServer whose accept, data and close handlers fill NetInbox lists
 * on the network thread; Guest connects a TcpClient to a Host and finds its connection id among
 * the accepts by matching the peer address. The tests then wait on those inboxes, or loop on
 * client polls through PollBytes, until a condition holds. Each wait is bounded only by the shared
 * hang guard, so a broken expectation fails the test instead of hanging it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net_faults.h"
#include "platform/net_service.h"
#include "platform/tcp_client.h"
#include "platform/tcp_server.h"
#include "support/net_inbox.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using qxtest::NetInbox;
using qxtest::PollBytes;

// Port 0 lets the system pick any free port; the port actually bound is read back through
// LocalPort.
constexpr NetAddress kAnyLoopbackPort{kLoopbackIp, 0};
// For a connection that comes up or is refused: far above anything a loaded machine brings, so
// the outcome never depends on the machine's speed.
constexpr std::chrono::milliseconds kConnectTimeout = 600s;
constexpr std::size_t kRoom = 4;  // connections a server takes at once

using Bytes = std::vector<std::uint8_t>;

// Byte i is i * 31 + salt, wrapping at 256; Pattern(3, 3) gives 3, 34, 65. Different salts give
// different streams, so a chunk delivered in the wrong place or twice shows up in a comparison.
Bytes Pattern(std::size_t size, std::uint8_t salt) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 31 + salt);
  }
  return bytes;
}

// A server on 127.0.0.1 at a free port that keeps what its handlers report.
struct Host {
  // One on_data delivery. A connection's bytes may arrive split over several chunks, and chunks of
  // different connections may sit between them.
  struct Chunk {
    TcpConnectionId id;
    Bytes bytes;
  };
  // One on_close report, with the reason the server gave.
  struct Closed {
    TcpConnectionInfo connection;
    TcpCloseReason why;
  };

  // The handlers capture this, so a Host must stay where it was built while the server can call
  // them. Listen's result is kept rather than asserted so each test decides how to check it.
  explicit Host(NetService& service, std::size_t room = kRoom,
                std::shared_ptr<NetFaults> faults = nullptr)
      : server(service, std::move(faults)) {
    TcpServer::Handlers handlers;
    handlers.on_accept = [this](const TcpConnectionInfo& connection) { accepted.Add(connection); };
    handlers.on_data = [this](TcpConnectionId id, std::span<const std::uint8_t> bytes) {
      data.Add({id, {bytes.begin(), bytes.end()}});
    };
    handlers.on_close = [this](const TcpConnectionInfo& connection, TcpCloseReason why) {
      closed.Add({connection, why});
    };
    listening = server.Listen(kAnyLoopbackPort, room, std::move(handlers));
  }
  // Builds the address from the port the server really bound, not the 0 it asked for.
  NetAddress Address() const { return {kLoopbackIp, server.LocalPort()}; }

  // Everything connection `id` sent, once at least `count` bytes have come.
  Bytes BytesFrom(TcpConnectionId id, std::size_t count) {
    // The predicate rebuilds `all` from every chunk each time it runs, hence the clear. When the
    // guard runs out, WaitUntil has evaluated it one last time, so the shorter stream is returned
    // and the caller's comparison fails.
    Bytes all;
    data.WaitUntil([&](const std::vector<Chunk>& chunks) {
      all.clear();
      for (const Chunk& chunk : chunks) {
        if (chunk.id == id) {
          all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
        }
      }
      return all.size() >= count;
    });
    return all;
  }

  // The inboxes are declared before the server, so the server is destroyed first and its handlers
  // never write into destroyed inboxes.
  NetInbox<TcpConnectionInfo> accepted;
  NetInbox<Chunk> data;
  NetInbox<Closed> closed;
  TcpServer server;
  NetResult listening;
};

// A client connected to the host, and the id the host gave it.
struct Guest {
  // The accept count is taken before connecting so the wait is for this connection's accept, not
  // an earlier one. The id stays 0 when the connect fails or no matching accept comes before the
  // guard, which tests check with ASSERT_NE.
  Guest(NetService& service, Host& host, std::shared_ptr<NetFaults> faults = nullptr)
      : client(service, std::move(faults)) {
    const std::size_t before = host.accepted.Items().size();
    connected = client.Connect(host.Address(), kConnectTimeout);
    if (connected.ok() && host.accepted.WaitForCount(before + 1)) {
      for (const TcpConnectionInfo& connection : host.accepted.Items()) {
        // Several guests may be accepted; only the one whose peer equals this client's local
        // address is ours.
        if (connection.peer == client.LocalAddress()) {
          id = connection.id;
        }
      }
    }
  }
  TcpClient client;
  NetResult connected;
  TcpConnectionId id = 0;
};

// A full round: connect, one message each way, then a client close that the server must report as
// the peer's.
TEST(TcpSockets, ConnectSendBothWaysAndClose) {
  NetService service;
  Host host(service);
  ASSERT_TRUE(host.listening.ok()) << host.listening.reason;
  Guest guest(service, host);
  ASSERT_TRUE(guest.connected.ok()) << guest.connected.reason;
  ASSERT_NE(guest.id, 0u);
  EXPECT_TRUE(guest.client.IsConnected());
  ASSERT_EQ(host.server.Connections().size(), 1u);
  EXPECT_EQ(host.server.Connections()[0].peer, guest.client.LocalAddress());

  const Bytes entry = Pattern(52, 3);
  ASSERT_TRUE(guest.client.Send(entry).ok());
  EXPECT_EQ(host.BytesFrom(guest.id, entry.size()), entry);

  const Bytes members = Pattern(348, 4);
  ASSERT_TRUE(host.server.Send(guest.id, members).ok());
  // PollBytes returns as soon as 348 bytes have accumulated, however many polls they took.
  const TcpClient::Received got = PollBytes(guest.client, members.size());
  EXPECT_EQ(got.bytes, members);
  EXPECT_FALSE(got.disconnected);

  guest.client.Close();
  EXPECT_FALSE(guest.client.IsConnected());
  // After a local Close the client reports disconnected on the next poll, not nothing.
  EXPECT_TRUE(guest.client.Poll().disconnected);
  ASSERT_TRUE(host.closed.WaitForCount(1));
  EXPECT_EQ(host.closed.Items()[0].connection.id, guest.id);
  EXPECT_EQ(host.closed.Items()[0].why, TcpCloseReason::kPeerClosed);
  EXPECT_TRUE(host.server.Connections().empty());
  // A closed client refuses to send rather than queueing.
  EXPECT_EQ(guest.client.Send(entry).error, NetError::kNotOpen);
}

// The first guest is destroyed at the end of its scope, closing its client; waiting for on_close
// ensures the second connection comes after the first is gone.
TEST(TcpSockets, IdsAreStableAndNeverReused) {
  NetService service;
  Host host(service);
  TcpConnectionId first_id = 0;
  {
    Guest first(service, host);
    first_id = first.id;
    ASSERT_NE(first_id, 0u);
  }
  ASSERT_TRUE(host.closed.WaitForCount(1));
  Guest second(service, host);
  ASSERT_NE(second.id, 0u);
  EXPECT_NE(second.id, first_id);
  // A stale id is reported as unknown, not routed to the newer connection.
  EXPECT_EQ(host.server.Send(first_id, Pattern(1, 0)).error, NetError::kUnknownConnection);
}

// 20,000 bytes are queued and the connection is closed at once; the client must still get every
// byte, and only then the disconnect.
TEST(TcpSockets, ServerCloseIsSeenByTheClientAfterWhatWasQueued) {
  NetService service;
  Host host(service);
  Guest guest(service, host);
  ASSERT_NE(guest.id, 0u);
  const Bytes last_words = Pattern(20'000, 9);
  ASSERT_TRUE(host.server.Send(guest.id, last_words).ok());
  host.server.Close(guest.id);
  // No wait here: the test expects on_close to have run inside Close itself.
  ASSERT_EQ(host.closed.Items().size(), 1u) << "on_close ran before Close returned";
  EXPECT_EQ(host.closed.Items()[0].why, TcpCloseReason::kLocalClose);
  EXPECT_TRUE(host.server.Connections().empty());

  // Asking for one byte more than was sent can never be met, so PollBytes stops only on the
  // disconnect, which shows the disconnect came after all 20,000 bytes.
  const TcpClient::Received got = PollBytes(guest.client, last_words.size() + 1);
  EXPECT_EQ(got.bytes, last_words);
  EXPECT_TRUE(got.disconnected);
  EXPECT_FALSE(guest.client.IsConnected());
  EXPECT_TRUE(guest.client.Poll().disconnected) << "stays disconnected";
}

// With room for one connection, a second one completes at the system level but must be closed by
// the server without an on_accept.
TEST(TcpSockets, ConnectionsPastTheLimitAreTurnedAway) {
  NetService service;
  constexpr std::size_t kOneGuest = 1;
  Host host(service, kOneGuest);
  Guest first(service, host);
  ASSERT_NE(first.id, 0u);
  TcpClient second(service);
  ASSERT_TRUE(second.Connect(host.Address(), kConnectTimeout).ok());  // the system accepts it
  // Waiting for one byte ends only on the disconnect, since the server never sends to this
  // connection.
  EXPECT_TRUE(PollBytes(second, 1).disconnected);
  EXPECT_EQ(host.accepted.Items().size(), kOneGuest);
  EXPECT_EQ(host.server.Connections().size(), kOneGuest);
}

// Two refusals: another server on a bound address, and a second Listen on a server already
// listening.
TEST(TcpSockets, ABusyPortIsReported) {
  NetService service;
  Host host(service);
  TcpServer second(service);
  const NetResult busy = second.Listen(host.Address(), kRoom, {});
  EXPECT_EQ(busy.error, NetError::kAddressInUse) << busy.reason;
  EXPECT_EQ(host.server.Listen(kAnyLoopbackPort, kRoom, {}).error, NetError::kAlreadyOpen);
}

// The Host is destroyed inside the scope, so its port has no listener when the connect runs.
TEST(TcpSockets, AConnectToAClosedPortIsRefused) {
  NetService service;
  NetAddress closed_port;
  {
    Host gone(service);
    closed_port = gone.Address();
  }
  TcpClient client(service);
  const NetResult result = client.Connect(closed_port, kConnectTimeout);
  EXPECT_EQ(result.error, NetError::kRefused) << result.reason;
  EXPECT_FALSE(client.IsConnected());
}

// A listener whose accept queue is full drops further handshakes, so the
// connect waits for its time-out without leaving this machine.
TEST(TcpSockets, AConnectThatIsNeverAnsweredTimesOut) {
  // A plain socket with a backlog of 0, so the accept queue fills after few handshakes and the
  // connects behind it go unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(kLoopbackIp);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t size = sizeof local;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
  // The port is read back with getsockname because bind asked for port 0.
  const NetAddress full{kLoopbackIp, ntohs(local.sin_port)};

  NetService service;
  constexpr std::chrono::milliseconds kShortTimeout = 300ms;
  constexpr int kMostQueued = 8;
  std::vector<std::unique_ptr<TcpClient>> clients;
  NetResult result;
  // Stops at the first connect that fails, or after eight; the clients stay in the vector so their
  // pending connections keep occupying the queue.
  for (int i = 0; i < kMostQueued && result.ok(); ++i) {
    clients.push_back(std::make_unique<TcpClient>(service));
    result = clients.back()->Connect(full, kShortTimeout);
  }
  ::close(listener);
  // When all eight connects succeed, no unanswered handshake was produced and nothing can be
  // checked.
  if (result.ok()) {
    GTEST_SKIP() << "this system queues every handshake";
  }
  EXPECT_EQ(result.error, NetError::kTimedOut) << result.reason;
}

// A connect made from a handler is expected to come back at once with kWrongThread, not to block
// the network thread that would have to answer it.
TEST(TcpSockets, ConnectOnTheNetworkThreadIsRefused) {
  NetService service;
  Host host(service);
  TcpClient inner(service);
  NetInbox<NetResult> results;
  // A connect from a handler would wait on the thread that must answer it.
  TcpServer trigger_server(service);
  // Only on_accept is set; the handler runs when `trigger` connects and records the result of
  // `inner`'s connect.
  TcpServer::Handlers on;
  on.on_accept = [&](const TcpConnectionInfo&) {
    results.Add(inner.Connect(host.Address(), kConnectTimeout));
  };
  ASSERT_TRUE(trigger_server.Listen(kAnyLoopbackPort, kRoom, on).ok());
  TcpClient trigger(service);
  ASSERT_TRUE(trigger.Connect({kLoopbackIp, trigger_server.LocalPort()}, kConnectTimeout).ok());
  ASSERT_TRUE(results.WaitForCount(1));
  EXPECT_EQ(results.Items()[0].error, NetError::kWrongThread);
}

// Poll never waits: it hands over whatever has arrived, possibly nothing, and PollBytes adds polls
// up until a count is reached.
TEST(TcpSockets, PollHandsOverWhatArrivedSoFarThenTheRest) {
  NetService service;
  Host host(service);
  Guest guest(service, host);
  ASSERT_NE(guest.id, 0u);
  // A fresh connection with nothing sent yet polls as empty and still connected.
  const TcpClient::Received nothing = guest.client.Poll();
  EXPECT_TRUE(nothing.bytes.empty());
  EXPECT_FALSE(nothing.disconnected);

  // One message cut in two: the game reassembles it from two polls.
  const Bytes message = Pattern(1000, 5);
  const std::size_t cut = 300;
  ASSERT_TRUE(host.server.Send(guest.id, std::span(message).first(cut)).ok());
  const TcpClient::Received head = PollBytes(guest.client, cut);
  EXPECT_EQ(head.bytes, Bytes(message.begin(), message.begin() + cut));
  // The head has been taken and the tail not yet sent, so this poll returns nothing.
  EXPECT_TRUE(guest.client.Poll().bytes.empty());
  ASSERT_TRUE(host.server.Send(guest.id, std::span(message).subspan(cut)).ok());
  const TcpClient::Received tail = PollBytes(guest.client, message.size() - cut);
  EXPECT_EQ(tail.bytes, Bytes(message.begin() + cut, message.end()));
}

// One stream shape: message_size bytes per message, sent `messages` times in each direction.
struct StreamCase {
  const char* name;
  std::size_t message_size;
  int messages;
};

TEST(TcpSockets, BigAndSmallMessagesArriveAsOneExactStream) {
  const StreamCase cases[] = {
      {"largest message", 65'535, 3},
      {"many small", 3, 2000},
      {"header only", 12, 500},
  };
  // Each case gets its own service, server and client, so a failed case leaves nothing behind for
  // the next.
  for (const StreamCase& c : cases) {
    NetService service;
    Host host(service);
    Guest guest(service, host);
    ASSERT_NE(guest.id, 0u) << c.name;
    Bytes sent;
    // Each message goes both ways, and `sent` keeps their concatenation, which both ends must
    // receive byte for byte.
    for (int i = 0; i < c.messages; ++i) {
      const Bytes message = Pattern(c.message_size, static_cast<std::uint8_t>(i));
      ASSERT_TRUE(guest.client.Send(message).ok());
      ASSERT_TRUE(host.server.Send(guest.id, message).ok());
      sent.insert(sent.end(), message.begin(), message.end());
    }
    EXPECT_EQ(host.BytesFrom(guest.id, sent.size()), sent) << c.name;
    EXPECT_EQ(PollBytes(guest.client, sent.size()).bytes, sent) << c.name;
  }
}

// A message of the concurrency test: writer, sequence number, length, body.
constexpr std::size_t kTagBytes = 1 + 4 + 2;

// Layout: byte 0 the writer, bytes 1 to 4 the sequence and 5 to 6 the length, both in host byte
// order, then the body. The length falls in 1 to 900: writer 2, sequence 10 gives (370 + 22) % 900
// + 1 = 393, a 400-byte message. The message depends only on writer and sequence, so the checker
// can rebuild it.
Bytes WriterMessage(std::uint8_t writer, std::uint32_t sequence) {
  const auto length = static_cast<std::uint16_t>(1 + (sequence * 37 + writer * 11) % 900);
  Bytes message(kTagBytes + length);
  message[0] = writer;
  std::memcpy(&message[1], &sequence, sizeof sequence);
  std::memcpy(&message[5], &length, sizeof length);
  for (std::size_t i = 0; i < length; ++i) {
    message[kTagBytes + i] = static_cast<std::uint8_t>(writer ^ (sequence + i));
  }
  return message;
}

// Splits the stream back into messages; every one must be whole and each
// writer's must come in the order it sent them.
void ExpectUnbrokenPerWriterOrder(const Bytes& stream, int writers, std::uint32_t per_writer) {
  // next[w] is the sequence the next message of writer w must carry.
  std::vector<std::uint32_t> next(writers, 0);
  std::size_t at = 0;
  // Runs while a whole tag remains; a trailing fragment shorter than a tag is caught by the check
  // that `at` reached the end.
  while (at + kTagBytes <= stream.size()) {
    const std::uint8_t writer = stream[at];
    ASSERT_LT(writer, writers) << "at byte " << at;
    std::uint32_t sequence = 0;
    std::memcpy(&sequence, &stream[at + 1], sizeof sequence);
    // Any lost, doubled or reordered message of a writer breaks this equality.
    ASSERT_EQ(sequence, next[writer]) << "writer " << int{writer} << " at byte " << at;
    const Bytes expected = WriterMessage(writer, sequence);
    // The claimed message must fit in what is left before it is compared.
    ASSERT_LE(at + expected.size(), stream.size());
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin() + at))
        << "writer " << int{writer} << " message " << sequence << " broken";
    ++next[writer];
    at += expected.size();
  }
  EXPECT_EQ(at, stream.size());
  // Every writer must have been seen exactly per_writer times, so a missing tail is caught too.
  for (int writer = 0; writer < writers; ++writer) {
    EXPECT_EQ(next[writer], per_writer) << "writer " << writer;
  }
}

// Six threads each send 300 messages both ways on one connection; every message must arrive whole
// and each writer's in its own order.
TEST(TcpSockets, ManyThreadsWritingOneConnectionNeverInterleave) {
  constexpr int kWriters = 6;
  constexpr std::uint32_t kPerWriter = 300;
  NetService service;
  Host host(service);
  Guest guest(service, host);
  ASSERT_NE(guest.id, 0u);

  // The total is computed ahead so the receiving waits know how many bytes to expect.
  std::size_t total = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (std::uint32_t i = 0; i < kPerWriter; ++i) {
      total += WriterMessage(static_cast<std::uint8_t>(writer), i).size();
    }
  }
  {
    // The jthreads join at the end of this scope, so every Send has returned before the streams
    // are checked.
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
      writers.emplace_back([&, writer] {
        const auto w = static_cast<std::uint8_t>(writer);
        for (std::uint32_t i = 0; i < kPerWriter; ++i) {
          // Both directions at once: the client's queue and the server connection's.
          EXPECT_TRUE(guest.client.Send(WriterMessage(w, i)).ok());
          EXPECT_TRUE(host.server.Send(guest.id, WriterMessage(w, i)).ok());
        }
      });
    }
  }
  ExpectUnbrokenPerWriterOrder(host.BytesFrom(guest.id, total), kWriters, kPerWriter);
  ExpectUnbrokenPerWriterOrder(PollBytes(guest.client, total).bytes, kWriters, kPerWriter);
}

// A peer that accepts the connection but never reads makes the server's write queue grow until the
// cap makes Send fail and the server closes the connection.
TEST(TcpSockets, APeerThatStopsReadingIsCutOffAtTheQueueCap) {
  NetService service;
  Host host(service);
  // A raw socket with a small window that never reads.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  constexpr int kSmallWindow = 4096;
  ::setsockopt(silent, SOL_SOCKET, SO_RCVBUF, &kSmallWindow, sizeof kSmallWindow);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(kLoopbackIp);
  to.sin_port = htons(host.server.LocalPort());
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_TRUE(host.accepted.WaitForCount(1));
  // The raw socket is the only connection, so it is the first accept.
  const TcpConnectionId id = host.accepted.Items()[0].id;

  const Bytes block = Pattern(65'535, 1);
  NetResult result;
  std::size_t queued = 0;
  // The bound of twice the cap ends the loop if Send never fails; each pass adds 65,535 bytes.
  while (result.ok() && queued <= 2 * kMaxTcpWriteQueueBytes) {
    result = host.server.Send(id, block);
    queued += block.size();
  }
  EXPECT_EQ(result.error, NetError::kQueueFull) << result.reason;
  ASSERT_TRUE(host.closed.WaitForCount(1));
  EXPECT_EQ(host.closed.Items()[0].why, TcpCloseReason::kQueueOverflow);
  EXPECT_TRUE(host.server.Connections().empty());
  ::close(silent);
}

// Stop is called twice; the second call must do nothing. Connections end without any on_close,
// while the client still sees the disconnect.
TEST(TcpSockets, StopEndsEverythingWithoutFurtherHandlers) {
  NetService service;
  Host host(service);
  Guest guest(service, host);
  ASSERT_NE(guest.id, 0u);
  host.server.Stop();
  host.server.Stop();
  EXPECT_EQ(host.server.LocalPort(), 0);
  EXPECT_TRUE(host.server.Connections().empty());
  EXPECT_TRUE(PollBytes(guest.client, 1).disconnected);
  EXPECT_TRUE(host.closed.Items().empty());
}

// The service lives in a unique_ptr so it can be destroyed before the host and guest that were
// built on it.
TEST(TcpSockets, AStoppedServiceEndsConnectionsAndRefusesWork) {
  auto service = std::make_unique<NetService>();
  Host host(*service);
  Guest guest(*service, host);
  ASSERT_NE(guest.id, 0u);
  // Data still queued when the service stops.
  ASSERT_TRUE(guest.client.Send(Pattern(100, 2)).ok());
  service->Stop();
  EXPECT_EQ(guest.client.Send(Pattern(1, 0)).error, NetError::kNotOpen);
  EXPECT_FALSE(host.server.Send(guest.id, Pattern(1, 0)).ok());
  EXPECT_FALSE(guest.client.IsConnected());
  EXPECT_TRUE(guest.client.Poll().disconnected);
  // Stopping the service ends connections without calling on_close.
  EXPECT_TRUE(host.closed.Items().empty());
  EXPECT_EQ(guest.client.Connect(host.Address(), kConnectTimeout).error, NetError::kNotOpen);
  service.reset();
}

// Takes the first two bytes as the tag; a message shorter than two bytes gets the default tag.
NetMessageTag TestTag(std::span<const std::uint8_t> message) {
  return message.size() < 2 ? NetMessageTag{} : NetMessageTag{message[0], message[1]};
}

// Sends go out in pieces of 7 bytes with short stalls, with a fixed seed; the streams must still
// match exactly.
TEST(TcpFaults, PiecesAndStallsStillDeliverTheExactStream) {
  constexpr std::uint32_t kChunk = 7;
  constexpr int kMessages = 200;
  NetFaultConfig config;
  config.chunk = kChunk;
  config.stall_ppm = 100'000;
  config.stall_ms = 2;
  config.gap_ms = 0;
  config.seed = 77;
  // One fault object serves both ends, so its totals count both directions: 2 × 200 sends.
  const auto faults = std::make_shared<NetFaults>(config);
  NetService service;
  Host host(service, kRoom, faults);
  Guest guest(service, host, faults);
  ASSERT_NE(guest.id, 0u);
  Bytes sent;
  for (int i = 0; i < kMessages; ++i) {
    // Sizes run from 1 to 400: i = 8 gives 424 % 400 + 1 = 25 bytes.
    const Bytes message = Pattern(1 + (i * 53) % 400, static_cast<std::uint8_t>(i));
    ASSERT_TRUE(guest.client.Send(message).ok());
    ASSERT_TRUE(host.server.Send(guest.id, message).ok());
    sent.insert(sent.end(), message.begin(), message.end());
  }
  EXPECT_EQ(host.BytesFrom(guest.id, sent.size()), sent);
  EXPECT_EQ(PollBytes(guest.client, sent.size()).bytes, sent);
  const NetFaultCounts totals = faults->Totals();
  EXPECT_EQ(totals.sent, 2u * kMessages);
  EXPECT_GT(totals.split, 0u);
  EXPECT_GT(totals.stalled, 0u);
  EXPECT_EQ(totals.dropped, 0u);
}

// A drop rule for kControlKind with op kSyncStartOp and count 2: the test expects only the second
// sync start, round 2's, to be lost, and no text message.
TEST(TcpFaults, ADropRuleLosesExactlyTheNthTaggedMessage) {
  constexpr std::uint8_t kControlKind = 5;
  constexpr std::uint8_t kSyncStartOp = 8;
  constexpr std::uint8_t kTextKind = 102;
  constexpr std::uint32_t kDroppedOne = 2;
  const auto faults = std::make_shared<NetFaults>(NetFaultConfig{});
  faults->SetClassifier(TestTag);
  faults->AddDropRule({kControlKind, true, kSyncStartOp, kDroppedOne});
  NetService service;
  Host host(service);
  // Only the guest has the faults, so only its sends can be dropped.
  Guest guest(service, host, faults);
  ASSERT_NE(guest.id, 0u);
  Bytes expected;
  for (std::uint8_t round = 1; round <= 4; ++round) {
    const Bytes text{kTextKind, 0, round};
    const Bytes sync_start{kControlKind, kSyncStartOp, round};
    for (const Bytes& message : {text, sync_start}) {
      ASSERT_TRUE(guest.client.Send(message).ok());
      // The expected stream leaves out exactly the message carrying round kDroppedOne.
      if (message != Bytes{kControlKind, kSyncStartOp, kDroppedOne}) {
        expected.insert(expected.end(), message.begin(), message.end());
      }
    }
  }
  EXPECT_EQ(host.BytesFrom(guest.id, expected.size()), expected);
  EXPECT_EQ(faults->CountsFor(kControlKind).dropped, 1u);
  EXPECT_EQ(faults->CountsFor(kTextKind).dropped, 0u);
}

}  // namespace
}  // namespace platform
