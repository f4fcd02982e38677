/*
 * Builds the constant row tables of the options screen, picks the one a page shows, and reads or
 * writes the option record's 32-bit fields by byte offset. A kOption row names a field of
 * TQXOptionRec by offset, and a sound row names its setting by its kind; either way the row
 * carries its range and step and the texts the scene draws. The game page is chosen at compile
 * time by NoRecordMode: one table ends with the gravity row, the other starts with the computer
 * level and ends with three sound rows. The network page's seven rows match the scene's kNetFields
 * in order.
 */
#include "app/scenes/options/option_rows.h"

#include <cstring>

#include "data/edition.h"
#include "data/scene_data.h"

namespace qx {

namespace {

using TKind = TOptionRow::TKind;

// Each word table holds the five English words and then the five Japanese ones, so a value v of
// 0..4 is drawn from Words[v] in English or Words[5 + v] otherwise.
constexpr int32_t kGrades = 5;
constexpr const char* kLevel[2 * kGrades] = {"ＶＥＳＹ", "ＥＳＹ", "ＮＭＬ", "ＨＲＤ", "ＶＨＲＤ",
                                             "ちょよわ", "よわい", "ふつう", "つよい", "ちょつよ"};
constexpr const char* kSpeed[2 * kGrades] = {"ＭＩＮ", "ＳＬＷ",   "ＮＯＲＭＡＬ", "ＦＳＴ",
                                             "ＭＡＸ", "ちょおそ", "おそい",       "ふつう",
                                             "はやい", "ちょはや"};
constexpr const char* kRule[2 * kGrades] = {"ＮＥＧ", "ＢＡＮ",   "ＮＯＲＭＡＬ", "ＰＷＲ",
                                            "ＲＮＤ", "はんてん", "でない",       "ふつう",
                                            "ぜんぶ", "らんだむ"};
constexpr const char* kTiming[2 * kGrades] = {"ＥＲＹ", "ＢＦＲ",   "ＮＯＲＭＡＬ", "ＡＦＴ",
                                              "ＬＴＲ", "ちょはや", "はやい",       "ふつう",
                                              "おそい", "ちょおそ"};
constexpr const char* kRange[2 * kGrades] = {"ＭＩＮ", "ＣＬＳ",   "ＮＯＲＭＡＬ", "ＯＰＮ",
                                             "ＭＡＸ", "ちょせま", "せまい",       "ふつう",
                                             "ひろい", "ちょひろ"};
constexpr const char* kGravity[2 * kGrades] = {"ＭＩＮ", "ＬＧＴ",   "ＮＯＲＭＡＬ", "ＨＶＹ",
                                               "ＭＡＸ", "ちょよわ", "よわい",       "ふつう",
                                               "つよい", "ちょつよ"};

constexpr const char* kHelpGameTime = "しあいじかんを＿せっていします";
constexpr const char* kHelpBallTime = "こうげきじかんを＿せっていします";
constexpr const char* kHelpShotSpeed = "しゅーとすぴーどを＿せっていします";
constexpr const char* kHelpShotRule = "ひっさつるーるを＿せっていします";
constexpr const char* kHelpSuprTrig = "ひっさつたいみんぐを＿せっていします";
constexpr const char* kHelpSuprRng = "ひっさつはんいを＿せっていします";

// A value of 12 is drawn by the scene as 60 seconds ("1:00"); 0 is drawn as the no-limit text
// instead of a time.
constexpr int32_t kBallTimeMaxShown = 12;  // attack time: value x 5 seconds
// Volume rows run 0..100 in steps of 5, so one press changes the volume by 5 and there are 21
// settings.
constexpr int32_t kVolumeStep = 5;
constexpr int32_t kPanMax = 4;

// A row of the option record from 0 to max in steps of 1, drawn as one of its table's five words;
// callers pass max 4 so each value has a word.
constexpr TOptionRow Opt(size_t offset, int32_t max, const char* en, const char* jp,
                         const char* help, const char* const* words) {
  return {TKind::kOption, offset, 0, max, 1, en, jp, help, words, false};
}

// Like Opt but without words and with Time set, so the scene draws the value as minutes and
// seconds.
constexpr TOptionRow Time(size_t offset, int32_t max, const char* en, const char* jp,
                          const char* help) {
  return {TKind::kOption, offset, 0, max, 1, en, jp, help, nullptr, true};
}

// Game time runs 0..16; the scene turns a value into minutes through kGameTimeMinutes, and 0 means
// no limit.
constexpr TOptionRow kGameTimeRow =
    Time(offsetof(TQXOptionRec, GameTime), 16, "ＧＡＭＥ＿ＴＩＭＥ", "しあいじかん", kHelpGameTime);
constexpr TOptionRow kBallTimeRow = Time(offsetof(TQXOptionRec, BallTime), kBallTimeMaxShown,
                                         "ＢＡＬＬ＿ＴＩＭＥ", "こうげきじかん", kHelpBallTime);
constexpr TOptionRow kShotSpeedRow = Opt(offsetof(TQXOptionRec, ShotSpeed), 4, "ＳＨＯＴ＿ＳＰＤ",
                                         "しゅーとすぴーど", kHelpShotSpeed, kSpeed);
constexpr TOptionRow kShotRuleRow = Opt(offsetof(TQXOptionRec, ShotRule), 4, "ＳＨＯＴ＿ＲＵＬＥ",
                                        "ひっさつるーる", kHelpShotRule, kRule);
constexpr TOptionRow kSuprTrigRow = Opt(offsetof(TQXOptionRec, SuprTrig), 4, "ＳＵＰＲ＿ＴＲＩＧ",
                                        "ひっさつたいみんぐ", kHelpSuprTrig, kTiming);
constexpr TOptionRow kSuprRngRow = Opt(offsetof(TQXOptionRec, SuprRng), 4, "ＳＵＰＲ＿ＲＮＧ",
                                       "ひっさつはんい", kHelpSuprRng, kRange);
// The level row has no help, so moving onto it leaves the help line showing the previous row's
// text.
constexpr TOptionRow kComLevelRow =
    Opt(offsetof(TQXOptionRec, ComLevel), 4, "ＤＩＦＦＩＣＵＬＴ", "ＣＯＭれべる", nullptr, kLevel);

// The game page of the edition without records.
constexpr TOptionRow kRulesPage[] = {
    kGameTimeRow,
    kBallTimeRow,
    kShotSpeedRow,
    kShotRuleRow,
    kSuprTrigRow,
    kSuprRngRow,
    Opt(offsetof(TQXOptionRec, NiceTrig), 4, "ＮＩＣＥ＿ＴＲＩＧ", "ないすたいみんぐ",
        "ないすたいみんぐを＿せっていします", kTiming),
    Opt(offsetof(TQXOptionRec, NiceRng), 4, "ＮＩＣＥ＿ＲＮＧ", "ないすはんい",
        "ないすはんいを＿せっていします", kRange),
    Opt(offsetof(TQXOptionRec, Gravity), 4, "ＧＲＡＶＩＴＹ", "じゅうりょく",
        "じゅうりょくを＿せっていします", kGravity),
};

// The game page of the edition with records: the level and the sound settings.
constexpr TOptionRow kLevelSoundPage[] = {
    kComLevelRow,
    Time(offsetof(TQXOptionRec, GameTime), 16, "ＧＡＭＥＴＩＭＥ", "しあいじかん", kHelpGameTime),
    Time(offsetof(TQXOptionRec, BallTime), kBallTimeMaxShown, "ＳＨＯＴＴＩＭＥ", "こうげきじかん",
         kHelpBallTime),
    kShotSpeedRow,
    kShotRuleRow,
    kSuprTrigRow,
    kSuprRngRow,
    {TKind::kBgmVolume, 0, 0, 100, kVolumeStep, "ＢＧＭ＿ＶＯＬ", "ＢＧＭおんりょう",
     "ＢＧＭの＿おんりょうを＿せっていします", nullptr},
    {TKind::kSeVolume, 0, 0, 100, kVolumeStep, "ＳＥ＿ＶＯＬ", "こうかおん",
     "こうかおんの＿おんりょうを＿せっていします", nullptr},
    {TKind::kSePanWidth, 0, 0, kPanMax, 1, "ＳＥ＿ＰＡＮ", "さゆうのふれ",
     "こうかおんの＿さゆうの＿ふれぐあいを＿せっていします", nullptr},
};

// The network page: the rules every member plays with.
constexpr TOptionRow kNetPage[] = {kComLevelRow, kGameTimeRow, kBallTimeRow, kShotSpeedRow,
                                   kShotRuleRow, kSuprTrigRow, kSuprRngRow};

}  // namespace

// Returns a span over a static array, so it stays valid for the program's whole run. The network
// page is returned before the edition is looked at.
std::span<const TOptionRow> OptionPageRows(bool net_page) {
  if (net_page) {
    return kNetPage;
  }
  if constexpr (NoRecordMode == 1) {
    return kRulesPage;
  } else {
    return kLevelSoundPage;
  }
}

// memcpy reads the field without aliasing or alignment rules on the record; the offset must name a
// 4-byte field, or the copy takes bytes of the neighbouring fields.
int32_t ReadOptionField(const TQXOptionRec& rec, size_t offset) {
  int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + offset, sizeof(v));
  return v;
}

// No range check here: SetValue clamps before writing, and ApplyHost writes into a copy and then
// runs ClampOptionRec on it.
void WriteOptionField(TQXOptionRec& rec, size_t offset, int32_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&rec) + offset, &v, sizeof(v));
}

}  // namespace qx
