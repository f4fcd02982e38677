/*
 * Downloads a small text over https with one curl handle: the scheme is checked before curl
 * starts, the body is gathered in a Sink up to max_bytes, and the outcome is reduced to ok, the
 * body and a reason for the log.
 */
#include "platform/https_get.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr std::string_view kScheme = "https://";
// E.g. a timeout of 10000 ms allows 5000 ms for the connection, within the 10000 ms total.
constexpr long kConnectShare = 2;  // the connect may take half the total time
constexpr long kHttpOk = 200;

struct Sink {
  std::string body;
  size_t max_bytes = 0;
  bool too_long = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > sink->max_bytes) {
    sink->too_long = true;
    return 0;  // stops the transfer
  }
  sink->body.append(data, n);
  return n;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpsText HttpsGetText(std::string_view url, long timeout_ms, size_t max_bytes) {
  HttpsText out;
  if (url.substr(0, kScheme.size()) != kScheme) {
    out.reason = "not an https address";
    return out;
  }
  InitCurlOnce();
  // unique_ptr runs curl_easy_cleanup only on a non-null handle.
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (curl == nullptr) {
    out.reason = "curl could not start";
    return out;
  }
  // curl needs a NUL-terminated copy of the view's text.
  const std::string address(url);
  Sink sink;
  sink.max_bytes = max_bytes;
  curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout_ms / kConnectShare);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(curl.get());
  // Tested before the curl code, since a stopped write also shows up as a curl error.
  if (sink.too_long) {
    out.reason = "answer longer than expected";
    return out;
  }
  if (code != CURLE_OK) {
    out.reason = curl_easy_strerror(code);
    return out;
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // With redirects off, a 3xx answer fails here with its status.
  if (status != kHttpOk) {
    out.reason = "status " + std::to_string(status);
    return out;
  }
  out.ok = true;
  out.body = std::move(sink.body);
  return out;
}

}  // namespace platform
