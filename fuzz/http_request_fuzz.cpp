// Any bytes as one HTTP request arriving at the lobby service: the reader
// must end in a whole request, an unfinished one or a refusal with the
// status of the broken limit, never keep a body past its limit, and the form
// of the body read must hold only cleaned values; a port check taken from
// that form aims only at a port of the room range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "http_request_reader.h"
#include "multipart_form.h"
#include "port_check.h"

namespace {

using qx::fuzz::Require;

constexpr int kBadRequest = 400;
constexpr int kPayloadTooLarge = 413;
constexpr int kHeaderTooLarge = 431;
constexpr const char* kFields[] = {"q", "qx_name", "ch_ms", "qx_id", "qx_key", "port"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qxlobby::TReadRequest read = qxlobby::ReadRequestBytes(bytes);
  Require(read.Request.Body.size() <= qxlobby::kMaxBodyBytes, "a body kept past its limit");
  if (read.Fault) {
    const int status = qxlobby::StatusOfReadFault(read.Fault);
    Require(status == kBadRequest || status == kPayloadTooLarge || status == kHeaderTooLarge,
            "a fault without a refusal status");
    return 0;
  }
  Require(read.Request.Path.find('?') == std::string::npos, "a path with its query");
  const qxlobby::TLobbyForm form = qxlobby::ReadMultipartForm(
      read.Request.Body, qxlobby::FormBoundary(read.Request.ContentType));
  for (const char* name : kFields) {
    const std::string_view value = form.Find(name).value_or("");
    Require(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
            "a form value with a line break or NUL");
  }
  const qxlobby::TParsedPortCheck check = qxlobby::ParsePortCheck(form);
  if (check.Result.ok()) {
    Require(check.Request.Port >= qxlobby::kFirstRoomPort &&
                check.Request.Port <= qxlobby::kLastRoomPort,
            "a port check aimed outside the room ports");
  }
  return 0;
}
