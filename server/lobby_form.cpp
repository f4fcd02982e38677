/*
 * Collects a request's fields into a map ordered by name, each value cleaned by StripLineBreaks as
 * it is added.
 */
#include "lobby_form.h"

#include "lobby_text.h"

namespace qxlobby {

void TLobbyForm::Add(std::string_view name, std::string_view value) {
  if (fields_.size() >= kMaxFormFields) {
    return;
  }
  // try_emplace keeps the first value of a repeated name.
  fields_.try_emplace(std::string(name), StripLineBreaks(value));
}

std::optional<std::string_view> TLobbyForm::Find(std::string_view name) const {
  const auto found = fields_.find(name);
  if (found == fields_.end()) {
    return std::nullopt;
  }
  return std::string_view(found->second);
}

}  // namespace qxlobby
