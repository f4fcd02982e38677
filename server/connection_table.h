// Counts the open connections of each source address and in all, so one
// address cannot take every connection the service keeps open. Shared by the
// server's threads.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qxlobby {

class TConnectionTable {
 public:
  TConnectionTable(std::size_t max_per_address, std::size_t max_total);

  // Counts one more connection from `address`; false (nothing counted) when
  // the address or the whole table is at its limit.
  bool Admit(std::string_view address);
  // Forgets one connection of `address` that Admit counted.
  void Release(std::string_view address);

 private:
  const std::size_t max_per_address_;
  const std::size_t max_total_;
  std::mutex mutex_;
  std::map<std::string, std::size_t, std::less<>> open_;  // guarded by mutex_
  std::size_t total_ = 0;                                 // guarded by mutex_
};

// One admitted connection, released when the slot goes.
class TConnectionSlot {
 public:
  TConnectionSlot(TConnectionTable& table, std::string address)
      : table_(table), address_(std::move(address)) {}
  ~TConnectionSlot() { table_.Release(address_); }
  TConnectionSlot(const TConnectionSlot&) = delete;
  TConnectionSlot& operator=(const TConnectionSlot&) = delete;
  const std::string& Address() const { return address_; }

 private:
  TConnectionTable& table_;
  const std::string address_;
};

}  // namespace qxlobby
