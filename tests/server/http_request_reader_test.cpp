// The HTTP request reader over raw bytes: what it keeps of good requests and
// how it refuses the ones over its limits, chunked bodies included.
#include "http_request_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace qxlobby::testing {
namespace {

// 0 is no HTTP status, so it marks a case the reader must take whole.
constexpr int kNoFault = 0;
constexpr int kBadRequest = 400;
constexpr int kPayloadTooLarge = 413;
constexpr int kHeaderTooLarge = 431;

// Builds a body of `chunks` chunks of `chunk_bytes` bytes, each size written in hex, closed by the
// zero chunk and a blank line: Chunked(2, 3) gives "3\r\nccc\r\n3\r\nccc\r\n0\r\n\r\n".
std::string Chunked(std::size_t chunks, std::size_t chunk_bytes) {
  std::string body;
  char size[32];
  std::snprintf(size, sizeof(size), "%zx\r\n", chunk_bytes);
  for (std::size_t i = 0; i < chunks; ++i) {
    body += size + std::string(chunk_bytes, 'c') + "\r\n";
  }
  return body + "0\r\n\r\n";
}

// ManyFields(2) gives "X-0: 1\r\nX-1: 1\r\n". With the Host line already in kPost,
// ManyFields(kMaxHeaderFields - 1) makes exactly kMaxHeaderFields fields, and
// ManyFields(kMaxHeaderFields + 1) makes two more than that.
std::string ManyFields(std::size_t count) {
  std::string fields;
  for (std::size_t i = 0; i < count; ++i) {
    fields += "X-" + std::to_string(i) + ": 1\r\n";
  }
  return fields;
}

struct TReadCase {
  const char* What;
  std::string Bytes;
  int Status;  // kNoFault: read whole
};

const std::string kPost = "POST /qxlobby/lobby03/matcing.php?qx=4 HTTP/1.1\r\nHost: h\r\n";

// Chunked(4, 1024) carries 4096 bytes of data and Chunked(20, 1024) carries 20480, so these cases
// hold only while kMaxBodyBytes lies between the two. The huge chunk is followed by just three
// bytes, so it must be refused on its announced size alone.
const TReadCase kReadCases[] = {
    {"a GET", "GET /getip.php HTTP/1.1\r\nHost: h\r\n\r\n", kNoFault},
    {"a body by its length", kPost + "Content-Length: 5\r\n\r\nhello", kNoFault},
    {"a chunked body within the limit",
     kPost + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(4, 1024), kNoFault},
    {"a declared length over the limit",
     kPost + "Content-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n", kPayloadTooLarge},
    {"a chunked body over the limit",
     kPost + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(20, 1024), kPayloadTooLarge},
    {"one huge chunk announced", kPost + "Transfer-Encoding: chunked\r\n\r\n12c00000\r\nccc",
     kPayloadTooLarge},
    {"a header over its size", kPost + "X-Long: " + std::string(kMaxHeaderBytes, 'x') + "\r\n\r\n",
     kHeaderTooLarge},
    {"a header of too many short fields", kPost + ManyFields(kMaxHeaderFields + 1) + "\r\n",
     kHeaderTooLarge},
    {"a header of as many fields as allowed", kPost + ManyFields(kMaxHeaderFields - 1) + "\r\n",
     kNoFault},
    {"not HTTP", "hello there\r\n\r\n", kBadRequest},
    {"a bad chunk size", kPost + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", kBadRequest},
};

TEST(HttpRequestReader, ReadsRequestsAndRefusesThoseOverALimit) {
  for (const TReadCase& c : kReadCases) {
    const TReadRequest read = ReadRequestBytes(c.Bytes);
    if (c.Status == kNoFault) {
      EXPECT_FALSE(read.Fault) << c.What << ": " << read.Fault.message();
      EXPECT_TRUE(read.Done) << c.What;
    } else {
      // ASSERT rather than EXPECT, so that StatusOfReadFault is only asked about a fault that is
      // there.
      ASSERT_TRUE(read.Fault) << c.What;
      EXPECT_EQ(StatusOfReadFault(read.Fault), c.Status) << c.What << ": " << read.Fault.message();
    }
  }
}

// The two chunks "abc" and "de" are joined into one body, the query string is cut from the path,
// and a lower-case content-type name is still found.
TEST(HttpRequestReader, KeepsMethodPathTypeAndBody) {
  const TReadRequest chunked = ReadRequestBytes(
      kPost +
      "content-type: multipart/form-data; boundary=B\r\nTransfer-Encoding: chunked\r\n\r\n" +
      "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  ASSERT_TRUE(chunked.Done);
  EXPECT_EQ(chunked.Request.Method, TWebMethod::kPost);
  EXPECT_EQ(chunked.Request.Path, "/qxlobby/lobby03/matcing.php");
  EXPECT_EQ(chunked.Request.ContentType, "multipart/form-data; boundary=B");
  EXPECT_EQ(chunked.Request.Body, "abcde");
  const TReadRequest put = ReadRequestBytes("PUT /getip.php HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(put.Done);
  // A method the reader has no name for is kept as kOther rather than refused.
  EXPECT_EQ(put.Request.Method, TWebMethod::kOther);
}

TEST(HttpRequestReader, AnUnfinishedRequestIsNotDone) {
  // Each of these is a prefix of a good request, so the reader must report neither done nor a
  // fault, and wait for more bytes.
  for (const std::string& bytes :
       {std::string("GET /getip.php HTTP/1.1\r\nHo"), kPost + "Content-Length: 5\r\n\r\nhel",
        // The last chunk's line with no end of the trailer after it.
        std::string("POST /qxl HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0P\r\n")}) {
    const TReadRequest read = ReadRequestBytes(bytes);
    EXPECT_FALSE(read.Fault) << bytes;
    EXPECT_FALSE(read.Done) << bytes;
  }
}

}  // namespace
}  // namespace qxlobby::testing
