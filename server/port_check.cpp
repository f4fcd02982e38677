/*
 * Reads a port-check form into a protocol and a port, turns the peer's address text into plain
 * dotted IPv4, and sends a single UDP datagram of 12 bytes: three little-endian 32-bit words for a
 * kind, a sender and a payload size, with no payload after them. The probe's socket lives only for
 * the send and is closed by TSocket on return.
 */
#include "port_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "lobby_text.h"

namespace qxlobby {
namespace {

constexpr std::string_view kMappedPrefix = "::ffff:";
constexpr std::uint32_t kProbeKind = 11;     // the peer message kind of the probe
constexpr std::uint32_t kProbeSender = 255;  // not a member of any room
constexpr std::uint32_t kProbePayload = 0;   // the header alone
constexpr std::size_t kProbeBytes = 12;
// Where the header's three words sit.
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kSenderAt = 4;
constexpr std::size_t kSizeAt = 8;

// A socket closed when it goes out of scope.
class TSocket {
 public:
  explicit TSocket(int fd) : fd_(fd) {}
  ~TSocket() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // Copies are deleted so two objects never close one descriptor; a failed socket() stores -1 and
  // nothing is closed.
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  int get() const { return fd_; }

 private:
  const int fd_;
};

bool ToSockaddr(std::string_view ipv4, std::uint16_t port, sockaddr_in& address) {
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  const std::string text(ipv4);
  // inet_pton needs a NUL-terminated string, hence the copy; it returns 1 only for valid dotted
  // IPv4 text, so IPv6 text fails here.
  return ::inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

void PutU32(std::array<std::uint8_t, kProbeBytes>& bytes, std::size_t at, std::uint32_t value) {
  constexpr unsigned kByteBits = 8;
  for (std::size_t i = 0; i < sizeof(value); ++i) {
    // Lowest byte first whatever the host order: 11 becomes 0B 00 00 00.
    bytes[at + i] = static_cast<std::uint8_t>(value >> (kByteBits * i));
  }
}

}  // namespace

TParsedPortCheck ParsePortCheck(const TLobbyForm& form) {
  TParsedPortCheck parsed;
  // A missing q reads as "" and is refused like any other word.
  const std::string_view protocol = form.Find("q").value_or("");
  if (protocol == "tcp") {
    parsed.Request.Protocol = TPortProtocol::kTcp;
  } else if (protocol == "udp") {
    parsed.Request.Protocol = TPortProtocol::kUdp;
  } else {
    parsed.Result = {TPortCheckError::kBadProtocol, "q must be tcp or udp"};
    return parsed;
  }
  const TParsedNumber port =
      ParseInteger(form.Find("port").value_or(""), kFirstRoomPort, kLastRoomPort);
  if (!port.Result.ok()) {
    parsed.Result = {TPortCheckError::kBadPort, "port must be a number from 50000 to 51000"};
    return parsed;
  }
  parsed.Request.Port = static_cast<std::uint16_t>(port.Value);
  return parsed;
}

std::string PeerAddressText(std::string_view remote_addr) {
  // A dual-stack socket reports IPv4 peers as ::ffff:a.b.c.d; dropping the prefix leaves text that
  // AF_INET parsing accepts.
  if (remote_addr.starts_with(kMappedPrefix)) {
    remote_addr.remove_prefix(kMappedPrefix.size());
  }
  return StripLineBreaks(remote_addr);
}

bool SendUdpProbe(std::string_view ipv4, std::uint16_t port) {
  sockaddr_in address{};
  if (!ToSockaddr(ipv4, port, address)) {
    return false;
  }
  const TSocket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) {
    return false;
  }
  std::array<std::uint8_t, kProbeBytes> probe{};
  PutU32(probe, kKindAt, kProbeKind);
  PutU32(probe, kSenderAt, kProbeSender);
  PutU32(probe, kSizeAt, kProbePayload);
  const ssize_t sent = ::sendto(socket.get(), probe.data(), probe.size(), 0,
                                reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  // True once the whole datagram is handed to the kernel; UDP reports nothing of delivery, so this
  // says nothing of whether the port is open.
  return sent == static_cast<ssize_t>(probe.size());
}

}  // namespace qxlobby
