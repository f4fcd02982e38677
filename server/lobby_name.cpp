#include "lobby_name.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

#include "cp932_text.h"

namespace qxlobby {
namespace {

// Between a name and the text of its chat line, as the game writes it.
constexpr std::u16string_view kChatMark = u" > ";
constexpr char16_t kSpace = u' ';

using TResult = platform::Outcome<TNameError>;

std::u16string ToUtf16(std::string_view utf8) {
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(text.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                &status);
  return U_SUCCESS(status) ? text : std::u16string();
}

std::string ToUtf8(std::u16string_view text) {
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
              &status);
  return U_SUCCESS(status) ? utf8 : std::string();
}

// The NFKC case fold of `text`; empty when ICU cannot give it.
std::u16string Folded(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* const fold = unorm2_getNFKCCasefoldInstance(&status);
  if (U_FAILURE(status)) {
    return {};
  }
  const auto length = static_cast<int32_t>(text.size());
  const int32_t needed = unorm2_normalize(fold, text.data(), length, nullptr, 0, &status);
  std::u16string folded(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  unorm2_normalize(fold, text.data(), length, folded.data(), needed, &status);
  return U_SUCCESS(status) ? folded : std::u16string();
}

// The code points of `text`.
std::vector<UChar32> CodePoints(std::u16string_view text) {
  std::vector<UChar32> points;
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U16_NEXT(text.data(), i, length, c);
    points.push_back(c);
  }
  return points;
}

// `folded` with every run of white space made one space.
std::u16string OneSpaceEach(std::u16string_view folded) {
  std::u16string key;
  for (const UChar32 c : CodePoints(folded)) {
    if (u_isUWhiteSpace(c)) {
      if (key.empty() || key.back() != kSpace) {
        key.push_back(kSpace);
      }
      continue;
    }
    char16_t units[U16_MAX_LENGTH];
    int32_t written = 0;
    U16_APPEND_UNSAFE(units, written, c);
    key.append(units, static_cast<std::size_t>(written));
  }
  return key;
}

}  // namespace

TNameCheck CheckName(std::string_view name) {
  TNameCheck check;
  const TDecoded decoded = DecodeCp932(name);
  const std::u16string text = decoded.Result.ok() ? ToUtf16(decoded.Utf8) : std::u16string();
  if (text.empty()) {
    check.Result = {TNameError::kUndecodable, "the name does not read as Shift-JIS"};
    return check;
  }
  const std::vector<UChar32> points = CodePoints(text);
  for (const UChar32 c : points) {
    if (u_charType(c) == U_CONTROL_CHAR) {
      check.Result = {TNameError::kControl, "a control character in the name"};
      return check;
    }
  }
  if (u_isUWhiteSpace(points.front()) || u_isUWhiteSpace(points.back())) {
    check.Result = {TNameError::kEdgeSpace, "a space at an end of the name"};
    return check;
  }
  const std::u16string key = OneSpaceEach(Folded(text));
  if (key.empty()) {
    check.Result = {TNameError::kUndecodable, "the name has no normal form"};
    return check;
  }
  if (key.find(kChatMark) != std::u16string::npos) {
    check.Result = {TNameError::kChatMark, "the name holds the chat mark"};
    return check;
  }
  check.Key = ToUtf8(key);
  return check;
}

}  // namespace qxlobby
