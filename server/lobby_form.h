// The fields of one request as the service reads them: the first value sent
// under each name, with CR, LF and NUL already removed.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qxlobby {

// Fields past this many distinct names are ignored; a real request has a dozen.
inline constexpr std::size_t kMaxFormFields = 64;

class TLobbyForm {
 public:
  // Adds one field as received; a later field of the same name is ignored.
  void Add(std::string_view name, std::string_view value);
  // The cleaned value of `name`, or nothing when it was not sent.
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> fields_;
};

}  // namespace qxlobby
