// Lobby requests to a running qxlobby from a loopback address of the test's choosing (the
// service tells players apart by their source address), each on a connection of its own,
// and a player who watches the lobby's lists the way every other player sees them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qxlobby::testing {

using TFormFields = std::vector<std::pair<std::string, std::string>>;

// A TCP connection to 127.0.0.1:port from `source` (any port), or -1.
int ConnectFrom(const std::string& source, int port);

// The body of the lobby's answer to `fields` posted from `source` to 127.0.0.1:port; empty
// when no answer came.
std::string AskLobbyFrom(int port, const std::string& source, const TFormFields& fields);

// A player logged in from `source` under `name` who polls the lobby's lists.
class TLobbyWatcher {
 public:
  TLobbyWatcher(int port, std::string source, const std::string& name);
  bool LoggedIn() const { return !id_.empty(); }
  // The lists as a poll now gets them (the whole answer body).
  std::string Lists() const;

 private:
  int port_;
  std::string source_;
  std::string id_;
  std::string key_;
};

// The value of `key` in an answer body, "" when absent (as ReplyValue).
std::string ValueIn(const std::string& body, const std::string& key);

// How many players of a listed answer have status `status`.
int PlayersWithStatus(const std::string& body, int status);

}  // namespace qxlobby::testing
