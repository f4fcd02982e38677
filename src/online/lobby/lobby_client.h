// The lobby client: requests go out one at a time on the lobby worker thread,
// in the order they were asked for (polls collapse), each with its own answer
// buffer; the answers change the lobby data and are handed to a listener.
// A login or a room request that brought no answer is withdrawn by its ticket,
// on the same worker whenever nothing else waits, until the lobby answers.
// The calls below are those the session events and the lobby window make.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "online/lobby/lobby_queue.h"
#include "online/lobby/lobby_state.h"
#include "online/lobby/lobby_transport.h"
#include "online/lobby/lobby_withdrawals.h"
#include "platform/worker_thread.h"

namespace qx {

class TLobbyListener {
 public:
  virtual ~TLobbyListener() = default;
  // Called on the lobby worker after every request, with what changed and a
  // copy of the lobby data as it stands then.
  virtual void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer& lobby) = 0;
};

// How a room entry asked of the lobby ended.
enum class TLobbyEntryOutcome : uint8_t {
  kLetIn,     // the lobby let the player in
  kRefused,   // the lobby answered no (its line says why)
  kNoAnswer,  // the lobby did not answer: the entry is withdrawn
};

class TLobbyClient {
 public:
  static constexpr int32_t kPollEvery = 8;  // ticks (seconds) after the last request
  static constexpr int32_t kPollStopped = -1;

  // logged_in: the game's "logged in to the lobby" flag, kept by this client.
  TLobbyClient(std::unique_ptr<TLobbyTransport> transport, TLobbyIdentity identity,
               std::atomic<uint8_t>& logged_in, TLobbyListener& listener);
  // Finishes the request on the way (within its time limits) and stops.
  ~TLobbyClient();
  TLobbyClient(const TLobbyClient&) = delete;
  TLobbyClient& operator=(const TLobbyClient&) = delete;

  // Who the player is from now on (the login page may change the name).
  void SetIdentity(TLobbyIdentity identity);
  // Logs in and waits for the answer (after whatever was asked before); true
  // when logged in. Starts the polling. For callers without a window to keep going.
  bool Login();
  // Logs in on the worker without waiting (after whatever was asked before): Before runs
  // there first. TakeLoginOutcome tells how it ended.
  void StartLogin(std::function<void()> before);
  // Runs Job on the worker in turn with the requests (the web checks of a room just made),
  // without waiting for it.
  void RunOnWorker(std::function<void()> job);
  // The outcome of the last StartLogin once it ended (true: logged in), taken once; nothing
  // while it is on its way. The game's flag turns to logged in here, not on the worker, so the
  // caller's own changes for the login come with it.
  std::optional<bool> TakeLoginOutcome();
  // Enters the room of host `room_id` with the typed password on the worker without waiting
  // (after whatever was asked before). TakeRoomEntryOutcome tells how it ended; a refusal's
  // line goes to the listener as any other.
  void StartRoomEntry(const std::string& room_id, const std::string& password);
  // The outcome of the last StartRoomEntry once it ended, taken once; nothing while it is on
  // its way. An earlier entry's outcome is never given for a later one.
  std::optional<TLobbyEntryOutcome> TakeRoomEntryOutcome();
  // Stops polling and logs out: best effort, the player is logged out
  // afterwards whatever the service answers, or when it does not.
  void Logout();
  // Asks for the lists now.
  void RequestCheck();
  // Sends a chat line (text as typed, Shift-JIS).
  void SendLobbyChat(const std::string& text);
  // Announces the own room: its size and password (empty: open).
  void RequestRoomMake(int32_t room_max, const std::string& password);
  // Enters the room of host `room_id` with the typed password.
  void RequestRoomIn(const std::string& room_id, const std::string& password);
  // Ends the own room.
  void RequestRoomClose();
  // Once a second: counts toward the next poll while logged in and idle.
  void Tick();

  // The poll counter shown in the lobby window's caption (-1: stopped).
  int32_t PollCounter() const;
  // A copy of the lobby data.
  TLobbyAPlayer Lobby() const;
  // The rooms of the last list.
  int32_t RoomCount() const;
  // Counts the answers that changed the lists: a reader that saw another count takes the
  // lobby data again.
  uint64_t ListsVersion() const;
  // Forgets players, ids and the chat position (entering the lobby route).
  void Clear();
  // True when no request is queued or on the way (a withdrawal may be).
  bool Idle() const;
  // The withdrawals the lobby has not answered yet.
  size_t PendingWithdrawals() const;

 private:
  void Queue(TLobbyRequest request);
  void Run(const std::atomic<bool>& stop);
  TLobbyApplied Serve(const TLobbyRequest& request);
  // Sends the withdrawal of Ticket once; it is owed no more when the lobby answered it.
  void Withdraw(const std::string& ticket);

  std::unique_ptr<TLobbyTransport> transport_;
  TLobbyIdentity identity_;  // guarded by lock_
  std::atomic<uint8_t>& logged_in_;
  TLobbyListener& listener_;

  mutable std::mutex lock_;  // guards everything below
  std::condition_variable changed_;
  TLobbyQueue queue_;
  TLobbyAPlayer lobby_;
  bool in_flight_ = false;
  bool stopping_ = false;
  int32_t poll_counter_ = 0;
  uint64_t lists_version_ = 0;
  std::optional<bool> login_outcome_;  // of the last login, until taken
  uint64_t entry_ticket_ = 0;          // the number of the last room entry whose outcome is taken
  std::optional<TLobbyEntryOutcome> entry_outcome_;  // of that entry, until taken
  TLobbyWithdrawals withdrawals_;

  platform::WorkerThread worker_;  // last: started once the rest exists
};

}  // namespace qx
