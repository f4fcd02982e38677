#include "lobby_name.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "cp932_text.h"
#include "lobby_words.h"

namespace qxlobby {
namespace {

// What reads as the chat's mark when spaces stand either side: the ">" the game writes
// between a name and its line (and doubles for its own echo of a line), and what the game's
// Shift-JIS has that looks like it. The skeleton takes "＞" and "≫" to ">", but not "〉"
// (to "❭") or "》", so each is named here and the marks are read from their keys.
constexpr std::u16string_view kChatMarkLookAlikes = u">＞〉》≫";
constexpr char16_t kSpace = u' ';
// The lobby's own chat lines, written after a player's name.
constexpr std::array kNoticeWords = {TLobbyWord::kLoginNotice, TLobbyWord::kLogoutNotice};

// ゛ and ゜ as characters of their own, and the combining marks that voice the kana before
// them; the game's Shift-JIS has only the former.
constexpr UChar32 kVoicingMark = 0x309B;
constexpr UChar32 kHalfVoicingMark = 0x309C;
constexpr UChar32 kCombiningVoicingMark = 0x3099;
constexpr UChar32 kCombiningHalfVoicingMark = 0x309A;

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

// The confusable skeleton of `text` (NFD, each character as the one it is mistaken for);
// empty when ICU cannot give it. One checker serves every call: ICU lets a checker that is
// no longer configured be read from any thread.
std::u16string Skeleton(std::u16string_view text) {
  struct TCloser {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
  };
  static const std::unique_ptr<USpoofChecker, TCloser> kChecker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* const checker = uspoof_open(&status);
    return std::unique_ptr<USpoofChecker, TCloser>(U_SUCCESS(status) ? checker : nullptr);
  }();
  if (!kChecker) {
    return {};
  }
  const auto length = static_cast<int32_t>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed =
      uspoof_getSkeleton(kChecker.get(), 0, text.data(), length, nullptr, 0, &status);
  std::u16string skeleton(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  uspoof_getSkeleton(kChecker.get(), 0, text.data(), length, skeleton.data(), needed, &status);
  return U_SUCCESS(status) ? skeleton : std::u16string();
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

void Append(std::u16string& text, UChar32 c) {
  char16_t units[U16_MAX_LENGTH];
  int32_t written = 0;
  U16_APPEND_UNSAFE(units, written, c);
  text.append(units, static_cast<std::size_t>(written));
}

// `text` with every run of white space made one space.
std::u16string OneSpaceEach(std::u16string_view text) {
  std::u16string key;
  for (const UChar32 c : CodePoints(text)) {
    if (u_isUWhiteSpace(c)) {
      if (key.empty() || key.back() != kSpace) {
        key.push_back(kSpace);
      }
      continue;
    }
    Append(key, c);
  }
  return key;
}

bool IsKana(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

// `text` with each ゛ or ゜ that follows a kana made the combining mark, so the fold voices
// the kana with it (カ゛ reads as ガ); the fold alone would make the mark a space and a
// combining mark that joins nothing.
std::u16string VoicingJoined(std::u16string_view text) {
  std::u16string joined;
  UChar32 before = 0;
  for (const UChar32 c : CodePoints(text)) {
    UChar32 kept = c;
    if (IsKana(before) && c == kVoicingMark) {
      kept = kCombiningVoicingMark;
    } else if (IsKana(before) && c == kHalfVoicingMark) {
      kept = kCombiningHalfVoicingMark;
    }
    Append(joined, kept);
    before = c;
  }
  return joined;
}

// The key of `text` (UTF-16, decoded): empty when ICU cannot give it. The skeleton tells
// case apart (it takes "0" to "O" but leaves "o"), so its result is folded once more.
std::u16string KeyOf(std::u16string_view text) {
  return OneSpaceEach(Folded(Skeleton(Folded(VoicingJoined(text)))));
}

std::u16string WithoutSpaces(std::u16string text) {
  std::erase(text, kSpace);
  return text;
}

// The characters of the keys of the chat mark's look-alikes.
bool IsChatMark(UChar32 c) {
  static const std::vector<UChar32> kMarks = [] {
    std::vector<UChar32> marks;
    for (const UChar32 look_alike : CodePoints(kChatMarkLookAlikes)) {
      std::u16string one;
      Append(one, look_alike);
      for (const UChar32 mark : CodePoints(KeyOf(one))) {
        marks.push_back(mark);
      }
    }
    return marks;
  }();
  return std::find(kMarks.begin(), kMarks.end(), c) != kMarks.end();
}

// Whether `key` holds a space, one or more of the chat mark's characters, and a space.
bool HoldsChatMark(std::u16string_view key) {
  bool after_space = false;
  bool after_mark = false;
  for (const UChar32 c : CodePoints(key)) {
    if (c == kSpace && after_mark) {
      return true;
    }
    const bool mark = IsChatMark(c);
    after_mark = mark && (after_space || after_mark);
    after_space = c == kSpace;
  }
  return false;
}

// Whether `key` holds, spaces aside, the words of the lobby's login or logout notice (which
// follow a name after a space; the words are matched with or without it).
bool HoldsNotice(std::u16string_view key) {
  static const std::array<std::u16string, kNoticeWords.size()> kNotices = [] {
    std::array<std::u16string, kNoticeWords.size()> notices;
    std::transform(kNoticeWords.begin(), kNoticeWords.end(), notices.begin(), [](TLobbyWord w) {
      return WithoutSpaces(KeyOf(ToUtf16(DecodeCp932(Said(w)).Utf8)));
    });
    return notices;
  }();
  const std::u16string spaceless = WithoutSpaces(std::u16string(key));
  return std::any_of(kNotices.begin(), kNotices.end(), [&spaceless](const std::u16string& n) {
    return !n.empty() && spaceless.find(n) != std::u16string::npos;
  });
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
    const int8_t type = u_charType(c);
    if (type == U_CONTROL_CHAR) {
      check.Result = {TNameError::kControl, "a control character in the name"};
      return check;
    }
    if (type == U_PRIVATE_USE_CHAR || type == U_UNASSIGNED) {
      check.Result = {TNameError::kPrivateUse, "a character with no agreed look in the name"};
      return check;
    }
  }
  if (u_isUWhiteSpace(points.front()) || u_isUWhiteSpace(points.back())) {
    check.Result = {TNameError::kEdgeSpace, "a space at an end of the name"};
    return check;
  }
  const std::u16string key = KeyOf(text);
  if (key.empty()) {
    check.Result = {TNameError::kUndecodable, "the name has no normal form"};
    return check;
  }
  if (HoldsChatMark(key)) {
    check.Result = {TNameError::kChatMark, "the name holds the chat mark"};
    return check;
  }
  if (HoldsNotice(key)) {
    check.Result = {TNameError::kNotice, "the name holds a notice's words"};
    return check;
  }
  check.Key = ToUtf8(key);
  return check;
}

}  // namespace qxlobby
