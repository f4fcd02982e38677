// A lobby request as a multipart form for cpp-httplib's client, the way the
// game's client sends it; for the programs that speak to qxlobby over HTTP
// (its tests and the load program).
#pragma once

#include <httplib.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace qxlobby {

using TFormFields = std::initializer_list<std::pair<const char*, std::string>>;

inline httplib::MultipartFormDataItems HttpForm(TFormFields fields) {
  httplib::MultipartFormDataItems items;
  for (const auto& [name, value] : fields) {
    items.push_back({name, value, "", ""});
  }
  return items;
}

}  // namespace qxlobby
