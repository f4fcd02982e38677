/*
 * Carries out one HTTP GET or multipart-form POST per call, each on a fresh curl handle, after
 * refusing any address outside the allowed schemes. HttpGet and HttpPostForm build the handle (and
 * the form), then hand it to Perform, which sets the address, protocol, time and size options,
 * runs the transfer and maps the result to an HttpReply. Time limits are kept by curl's own
 * timers, or, when the limits carry a Clock, by a progress callback that compares that clock with
 * two deadlines fixed at the start. Body bytes go through Append into a Sink that stops the
 * transfer at the size cap.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr long kHttpOk = 200;
constexpr int64_t kMsPerSecond = 1000;

// Gathers the answer body; too_long records that Append stopped the transfer at max_bytes, so
// Perform can tell this apart from other curl failures.
struct Sink {
  std::string body;
  size_t max_bytes = 0;
  bool too_long = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // The body never grows past max_bytes, so the subtraction cannot wrap; e.g. with a cap of 262144
  // and 262000 bytes held, a 200-byte chunk is refused whole and nothing of it is kept.
  if (n > sink->max_bytes - sink->body.size()) {
    sink->too_long = true;
    return 0;  // stops the transfer
  }
  sink->body.append(data, n);
  return n;
}

void InitCurlOnce() {
  static std::once_flag once;
  // call_once runs the global init a single time even when several worker threads start requests
  // together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool SchemeAllowed(std::string_view url, HttpSchemes schemes) {
  if (StartsWith(url, kHttps)) {
    return true;
  }
  return schemes == HttpSchemes::kHttpOrHttps && StartsWith(url, kHttp);
}

// Only connect and name-resolution failures count as unreachable, and only curl's own timeout as
// timed out; everything else, TLS included, is kTransport.
HttpError ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::kTimedOut;
    default:
      return HttpError::kTransport;
  }
}

HttpReply Fail(HttpError error, std::string reason) {
  HttpReply reply;
  reply.error = error;
  reply.reason = std::move(reason);
  return reply;
}

enum class TLimitPassed { kNone, kConnect, kTotal };

// The limits of an exchange as times of the caller's clock.
struct ClockLimits {
  const Clock* clock = nullptr;
  CURL* curl = nullptr;
  int64_t connected_by = 0;  // clock ticks
  int64_t ended_by = 0;
  TLimitPassed passed = TLimitPassed::kNone;  // the limit that called the exchange off
};

int64_t TicksAfter(const Clock& clock, long ms) {
  // Multiplies before dividing so limits below a second keep their precision; e.g. a 10 MHz clock
  // and 3000 ms give Now() + 30,000,000 ticks.
  return clock.Now() + clock.Frequency() * ms / kMsPerSecond;
}

// Connected, and through the TLS handshake for https: the request could go out.
bool Connected(CURL* curl) {
  curl_off_t micros = 0;
  // Pre-transfer time is the microseconds from the start until the request was about to go out,
  // and stays 0 until then.
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &micros);
  return micros > 0;
}

// curl's progress call, made at least once a second while it waits: non-zero calls the
// exchange off.
int CheckClockLimits(void* user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/,
                     curl_off_t /*ultotal*/, curl_off_t /*ulnow*/) {
  auto* limits = static_cast<ClockLimits*>(user);
  const int64_t now = limits->clock->Now();
  // The connect limit only ends the exchange while no connection exists; once connected, only the
  // total limit applies. A non-zero return makes curl abort the transfer.
  if (now >= limits->connected_by && !Connected(limits->curl)) {
    limits->passed = TLimitPassed::kConnect;
  } else if (now >= limits->ended_by) {
    limits->passed = TLimitPassed::kTotal;
  }
  return limits->passed == TLimitPassed::kNone ? 0 : 1;
}

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;
using MimeHandle = std::unique_ptr<curl_mime, void (*)(curl_mime*)>;

// Runs the prepared transfer and reads its outcome.
HttpReply Perform(CURL* curl, std::string_view url, const HttpLimits& limits) {
  // curl needs a NUL-terminated address, which a string_view does not promise; the copy lives
  // until the transfer ends.
  const std::string address(url);
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                   limits.schemes == HttpSchemes::kHttpsOnly ? "https" : "http,https");
  // Redirects are not followed, so a 3xx answer comes back as kStatus.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
  ClockLimits on_clock;
  if (limits.clock != nullptr) {
    // Both deadlines count from this moment, so the total limit includes the connect time;
    // on_clock lives on this frame, which outlasts curl_easy_perform.
    on_clock = {limits.clock, curl, TicksAfter(*limits.clock, limits.connect_ms),
                TicksAfter(*limits.clock, limits.total_ms)};
    // curl only calls the transfer-info function while progress reporting is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckClockLimits);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &on_clock);
  } else {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.total_ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  }
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(curl);
  // Checked before the curl code, because a stopped write also makes curl return an error; the cap
  // gives the clearer reason.
  if (sink.too_long) {
    return Fail(HttpError::kTooLong,
                "answer longer than " + std::to_string(limits.max_bytes) + " bytes");
  }
  // A callback abort also gives curl a generic error code; the flag says which limit passed, e.g.
  // "no connection within 3000 ms".
  if (on_clock.passed != TLimitPassed::kNone) {
    return Fail(HttpError::kTimedOut,
                on_clock.passed == TLimitPassed::kTotal
                    ? "no answer within " + std::to_string(limits.total_ms) + " ms"
                    : "no connection within " + std::to_string(limits.connect_ms) + " ms");
  }
  if (code != CURLE_OK) {
    return Fail(ErrorOf(code), curl_easy_strerror(code));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != kHttpOk) {
    HttpReply reply = Fail(HttpError::kStatus, "status " + std::to_string(status));
    reply.status = status;
    return reply;
  }
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(sink.body);
  return reply;
}

// A fresh handle, or the failure to hand back.
CurlHandle NewHandle() {
  // unique_ptr calls curl_easy_cleanup only for a non-null handle, so a failed init reaches the
  // caller as a null handle.
  InitCurlOnce();
  return CurlHandle(curl_easy_init(), curl_easy_cleanup);
}

}  // namespace

HttpReply HttpGet(std::string_view url, const HttpLimits& limits) {
  if (!SchemeAllowed(url, limits.schemes)) {
    return Fail(HttpError::kBadAddress, "not an address this request may use");
  }
  const CurlHandle curl = NewHandle();
  if (curl == nullptr) {
    return Fail(HttpError::kTransport, "curl could not start");
  }
  return Perform(curl.get(), url, limits);
}

HttpReply HttpPostForm(std::string_view url, std::span<const HttpField> fields,
                       const HttpLimits& limits) {
  if (!SchemeAllowed(url, limits.schemes)) {
    return Fail(HttpError::kBadAddress, "not an address this request may use");
  }
  const CurlHandle curl = NewHandle();
  if (curl == nullptr) {
    return Fail(HttpError::kTransport, "curl could not start");
  }
  // Declared after curl, so the form is freed before the handle that made it, and only after
  // Perform has used it.
  const MimeHandle mime(curl_mime_init(curl.get()), curl_mime_free);
  if (mime == nullptr) {
    return Fail(HttpError::kTransport, "curl could not build the form");
  }
  for (const HttpField& field : fields) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    // Names and values are bytes with a length: a value may hold any byte.
    if (part == nullptr || curl_mime_name(part, field.name.c_str()) != CURLE_OK ||
        curl_mime_data(part, field.value.data(), field.value.size()) != CURLE_OK) {
      return Fail(HttpError::kTransport, "curl could not build the form");
    }
  }
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  return Perform(curl.get(), url, limits);
}

}  // namespace platform
