// The places the service keeps for open connections. Each source address may
// hold only a share of them, so fewer addresses than the total over the share
// never take every place. When every place is taken, a connection that has
// not completed its request makes way for a newcomer: the oldest of the
// address holding the most, so a crowd reconnecting fast pushes out its own
// rather than a slow honest request. A connection whose last reply is on its
// way holds no place: closing connections are counted apart, and bounded.
// Shared by the server's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qxlobby {

// A connection the table can close to make way for a newcomer.
class TMakesWay {
 public:
  // Closes the connection, whose place is already given away; called once, from any thread.
  virtual void MakeWay() = 0;

 protected:
  ~TMakesWay() = default;
};

struct TConnectionLimits {
  std::size_t PerAddress = 0;  // places one source address may hold
  std::size_t Places = 0;      // places in all
  std::size_t Closing = 0;     // closing connections at once
};

using TConnectionId = std::uint64_t;
inline constexpr TConnectionId kNoConnection = 0;

struct TAdmission {
  TConnectionId Id = kNoConnection;    // kNoConnection: refused
  std::shared_ptr<TMakesWay> MadeWay;  // whose place it took: the caller closes it
};

class TConnectionTable {
 public:
  explicit TConnectionTable(TConnectionLimits limits);

  // A newcomer from `address`, waiting for its first request. Refused when
  // its address holds its share, or when every place is taken by connections
  // being answered.
  TAdmission Admit(std::string_view address, std::weak_ptr<TMakesWay> connection);
  // The connection waits for its next request (kept alive): it may make way again.
  void Waiting(TConnectionId id);
  // Its request arrived whole: it keeps its place while it is answered.
  // False when it made way meanwhile (its request is not to be answered).
  bool Answering(TConnectionId id);
  // Its last reply is on its way: its place is freed for others. False when
  // the closing connections are at their bound: it then keeps its place until
  // it is released, and closes without lingering.
  bool Closing(TConnectionId id);
  // The connection is gone: whatever it held is free (nothing once it made way).
  void Release(TConnectionId id);

 private:
  enum class TState { kWaiting, kAnswering, kClosing };
  using TShares = std::map<std::string, std::size_t, std::less<>>;  // places held per address
  struct TEntry {
    TShares::iterator Share;  // its address's share; unused once closing
    TState State = TState::kWaiting;
    std::uint64_t Since = 0;  // when its wait began, in table steps: smaller is older
    std::weak_ptr<TMakesWay> Connection;
  };
  using TEntries = std::unordered_map<TConnectionId, TEntry>;

  // The waiting connection to make way: of the address holding the most places, the oldest.
  TEntries::iterator WaitingToMakeWay();
  void FreePlace(TEntry& entry);

  const TConnectionLimits limits_;
  std::mutex mutex_;
  TEntries entries_;           // guarded by mutex_
  TShares shares_;             // guarded by mutex_; only addresses holding a place
  std::size_t places_ = 0;     // guarded by mutex_
  std::size_t closing_ = 0;    // guarded by mutex_
  TConnectionId next_id_ = 1;  // guarded by mutex_
  std::uint64_t steps_ = 0;    // guarded by mutex_
};

// One connection's hold on the table, released when the slot goes.
class TConnectionSlot {
 public:
  TConnectionSlot(TConnectionTable& table, std::string address)
      : table_(table), address_(std::move(address)) {}
  ~TConnectionSlot() { table_.Release(id_); }
  TConnectionSlot(const TConnectionSlot&) = delete;
  TConnectionSlot& operator=(const TConnectionSlot&) = delete;

  // Takes a place for `connection`; false when refused. A connection that
  // made way for it is closed.
  bool Admit(std::weak_ptr<TMakesWay> connection);
  void Waiting() { table_.Waiting(id_); }
  bool Answering() { return table_.Answering(id_); }
  bool Closing() { return table_.Closing(id_); }
  const std::string& Address() const { return address_; }

 private:
  TConnectionTable& table_;
  const std::string address_;
  TConnectionId id_ = kNoConnection;
};

}  // namespace qxlobby
