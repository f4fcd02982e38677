/*
 * Subclasses Beast's basic_parser so that each callback fills one TWebRequest as the parser walks
 * the request line, fields and body. A callback that sets ec stops the parse with that error, and
 * StatusOfReadFault maps the error to a status. ReadRequestBytes runs a fresh reader over an
 * in-memory byte string.
 */
#include "http_request_reader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>
#include <string_view>

namespace qxlobby {
namespace {

namespace http = boost::beast::http;

constexpr int kBadRequest = 400;
constexpr int kPayloadTooLarge = 413;
constexpr int kHeaderTooLarge = 431;
constexpr std::string_view kContinue = "100-continue";

std::string_view Std(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

}  // namespace

THttpRequestReader::THttpRequestReader() {
  // The parser enforces these two limits itself and reports header_limit or body_limit;
  // on_field_impl checks the field count.
  header_limit(kMaxHeaderBytes);
  body_limit(kMaxBodyBytes);
}

void THttpRequestReader::on_request_impl(http::verb method, string_view, string_view target, int,
                                         error_code&) {
  request_.Method = method == http::verb::get    ? TWebMethod::kGet
                    : method == http::verb::post ? TWebMethod::kPost
                                                 : TWebMethod::kOther;
  const std::string_view whole = Std(target);
  // Drops the query: a target of "/rooms?x=1" gives the Path "/rooms"; with no '?', find returns
  // npos and the whole target is kept.
  request_.Path = std::string(whole.substr(0, whole.find('?')));
}

void THttpRequestReader::on_response_impl(int, string_view, int, error_code& ec) {
  ec = http::error::bad_version;  // never called for a request parser
}

void THttpRequestReader::on_field_impl(http::field name, string_view, string_view value,
                                       error_code& ec) {
  // The 65th field fails with header_limit, so too many fields are answered with 431, like an
  // oversized header.
  if (++fields_ > kMaxHeaderFields) {
    ec = http::error::header_limit;
    return;
  }
  if (name == http::field::content_type) {
    request_.ContentType = std::string(Std(value));
  } else if (name == http::field::expect) {
    // Only the last Expect field counts; any other value clears the flag.
    expects_continue_ =
        boost::beast::iequals(value, string_view(kContinue.data(), kContinue.size()));
  }
}

void THttpRequestReader::on_header_impl(error_code&) {}

void THttpRequestReader::on_body_init_impl(const boost::optional<std::uint64_t>& content_length,
                                           error_code&) {
  // The parser has already refused a declared length over the limit.
  if (content_length) {
    // The length is already within kMaxBodyBytes, so the reserve is bounded; a chunked body has no
    // declared length and grows chunk by chunk.
    request_.Body.reserve(static_cast<std::size_t>(*content_length));
  }
}

std::size_t THttpRequestReader::on_body_impl(string_view body, error_code&) {
  request_.Body.append(body.data(), body.size());
  return body.size();
}

void THttpRequestReader::on_chunk_header_impl(std::uint64_t, string_view, error_code&) {}

std::size_t THttpRequestReader::on_chunk_body_impl(std::uint64_t, string_view body,
                                                   error_code& ec) {
  return on_body_impl(body, ec);
}

void THttpRequestReader::on_finish_impl(error_code&) {}

TReadRequest ReadRequestBytes(std::string_view bytes) {
  THttpRequestReader reader;
  // Eager mode lets one put run on through the body instead of stopping after the header.
  reader.eager(true);
  TReadRequest read;
  while (!reader.is_done()) {
    const std::size_t used =
        reader.put(boost::asio::const_buffer(bytes.data(), bytes.size()), read.Fault);
    bytes.remove_prefix(used);
    if (read.Fault == http::error::need_more) {
      // The bytes end inside the request: it is not done. The parser may be handed the same
      // bytes again only with more after them, as the service's reads do.
      read.Fault = {};
      break;
    }
    // used == 0 with no fault means the parser made no progress on these bytes, so looping again
    // would spin.
    if (read.Fault || used == 0) {
      break;
    }
  }
  // A request cut off before its end returns Done false with no Fault, and Request holds whatever
  // parts were read.
  read.Done = reader.is_done();
  read.Request = reader.TakeRequest();
  return read;
}

int StatusOfReadFault(const boost::beast::error_code& ec) {
  if (ec == http::error::header_limit) {
    return kHeaderTooLarge;
  }
  if (ec == http::error::body_limit) {
    return kPayloadTooLarge;
  }
  return kBadRequest;
}

}  // namespace qxlobby
