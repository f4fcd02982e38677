// Reads one HTTP/1.1 request from a connection's bytes with Beast's parser,
// keeping only what the service uses and holding every limit while it reads:
// the header's size and field count, and the body's size whatever its
// transfer encoding (chunked bodies included). Used by the HTTP server and
// fed raw bytes by the fuzz target.
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web_request.h"

namespace qxlobby {

inline constexpr std::uint32_t kMaxHeaderBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeaderFields = 64;        // a browser sends about 15
inline constexpr std::uint64_t kMaxBodyBytes = 16 * 1024;  // a lobby form is a few hundred bytes

class THttpRequestReader : public boost::beast::http::basic_parser<true> {
 public:
  THttpRequestReader();

  // Hands over the request read so far (complete once is_done()); Peer is left empty.
  TWebRequest TakeRequest() { return std::move(request_); }
  // The client asked for "100 Continue" before it sends the body.
  bool ExpectsContinue() const { return expects_continue_; }

 private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;

  void on_request_impl(boost::beast::http::verb method, string_view method_text, string_view target,
                       int version, error_code& ec) override;
  void on_response_impl(int code, string_view reason, int version, error_code& ec) override;
  void on_field_impl(boost::beast::http::field name, string_view name_text, string_view value,
                     error_code& ec) override;
  void on_header_impl(error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& content_length,
                         error_code& ec) override;
  std::size_t on_body_impl(string_view body, error_code& ec) override;
  void on_chunk_header_impl(std::uint64_t size, string_view extensions, error_code& ec) override;
  std::size_t on_chunk_body_impl(std::uint64_t remain, string_view body, error_code& ec) override;
  void on_finish_impl(error_code& ec) override;

  TWebRequest request_;
  std::size_t fields_ = 0;
  bool expects_continue_ = false;
};

// One request read from bytes held in memory, as the server reads it from a
// connection (for the tests and the fuzz target).
struct TReadRequest {
  boost::beast::error_code Fault;  // set when the bytes broke a rule or a limit
  bool Done = false;               // a whole request was read
  TWebRequest Request;
};
TReadRequest ReadRequestBytes(std::string_view bytes);

// The status a reading fault is answered with: 431 for a header over its
// limits, 413 for a body over its limit, 400 for anything else.
int StatusOfReadFault(const boost::beast::error_code& ec);

}  // namespace qxlobby
