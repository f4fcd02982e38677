// One HTTP request as the service's paths see it, and their answer: plain
// values, so the paths are served and tested without the HTTP library.
#pragma once

#include <string>

namespace qxlobby {

enum class TWebMethod { kGet, kPost, kOther };

struct TWebRequest {
  TWebMethod Method = TWebMethod::kOther;
  std::string Path;         // the target without its query string
  std::string ContentType;  // the Content-Type header, "" when none was sent
  std::string Body;         // at most the reader's body limit
  std::string Peer;         // the source address as dotted text
};

struct TWebReply {
  int Status = 200;
  std::string ContentType;
  std::string Body;
};

}  // namespace qxlobby
