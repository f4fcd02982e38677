// The multipart/form-data reader over the bodies the game's HTTP clients send
// and over broken ones.
#include "multipart_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qxlobby::testing {
namespace {

struct TBoundaryCase {
  const char* ContentType;
  const char* Boundary;
};

const TBoundaryCase kBoundaryCases[] = {
    {"multipart/form-data; boundary=abc", "abc"},
    {"Multipart/Form-Data;boundary=\"a b\"", "a b"},
    {"multipart/form-data; charset=x; boundary=--z", "--z"},
    {"multipart/form-data", ""},
    {"multipart/form-datax; boundary=abc", ""},
    {"application/x-www-form-urlencoded; boundary=abc", ""},
    {"", ""},
};

TEST(MultipartForm, FindsTheBoundaryOfAFormOnly) {
  for (const TBoundaryCase& c : kBoundaryCases) {
    EXPECT_EQ(FormBoundary(c.ContentType), c.Boundary) << c.ContentType;
  }
  EXPECT_EQ(FormBoundary("multipart/form-data; boundary=" + std::string(71, 'b')), "");
}

using TExpected = std::vector<std::pair<std::string, std::string>>;

struct TBodyCase {
  const char* What;
  std::string Body;
  TExpected Fields;  // present with these values
  std::vector<std::string> Absent;
};

const std::string kPart = "--B\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nlogin\r\n";

const TBodyCase kBodyCases[] = {
    {"two fields as curl sends them",
     "--B\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nlogin\r\n"
     "--B\r\nContent-Disposition: form-data; name=\"qx_name\"\r\n\r\nal\r\nice\r\n--B--\r\n",
     {{"q", "login"}, {"qx_name", "alice"}},
     {}},
    {"a preamble, part headers in any case, a file name and a type",
     "preamble\r\n--B\r\ncontent-disposition: form-data; name=q; filename=\"f\"\r\n"
     "Content-Type: text/plain\r\n\r\nlcheck\r\n--B--",
     {{"q", "lcheck"}},
     {}},
    {"an empty value",
     "--B\r\nContent-Disposition: form-data; name=\"ch_ms\"\r\n\r\n\r\n--B--",
     {{"ch_ms", ""}},
     {}},
    {"the first of a field sent twice",
     kPart + "--B\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nlogout\r\n--B--",
     {{"q", "login"}},
     {}},
    {"a part without a name is skipped",
     "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n" + kPart + "--B--",
     {{"q", "login"}},
     {}},
    {"a part without header lines is skipped",
     "--B\r\n\r\nx\r\n" + kPart + "--B--",
     {{"q", "login"}},
     {}},
    {"a body cut inside a value keeps the fields before it",
     kPart + "--B\r\nContent-Disposition: form-data; name=\"qx_name\"\r\n\r\nali",
     {{"q", "login"}},
     {"qx_name"}},
    {"a body cut inside a part's header",
     kPart + "--B\r\nContent-Disposition: form-da",
     {{"q", "login"}},
     {}},
    {"no boundary at all", "q=login&qx_name=x", {}, {"q"}},
    {"a boundary without its line end", "--Bq\r\n\r\nx\r\n--B--", {}, {"q"}},
    {"nothing after the closing boundary is read", "--B--\r\n" + kPart, {}, {"q"}},
};

TEST(MultipartForm, ReadsTheFieldsOfWellAndBadlyFormedBodies) {
  for (const TBodyCase& c : kBodyCases) {
    const TLobbyForm form = ReadMultipartForm(c.Body, "B");
    for (const auto& [name, value] : c.Fields) {
      EXPECT_EQ(form.Find(name), value) << c.What << ": " << name;
    }
    for (const std::string& name : c.Absent) {
      EXPECT_FALSE(form.Find(name).has_value()) << c.What << ": " << name;
    }
  }
}

}  // namespace
}  // namespace qxlobby::testing
