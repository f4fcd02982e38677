/*
 * Loads and saves the block of tuning constants and maps graded options onto its named keys. In
 * the shipped build LoadSaveConst copies a raw archive member into the block. In the developer
 * build it reads every key of the ConstSections/ConstKeys tables from an ini file, using each
 * key's default when the key is missing; saving writes the keys back plus a raw dump of the block.
 * Either read must pass DivisorsPositive and CheckConstRanges before Block is replaced. The
 * destructor saves only when the last load succeeded.
 */
#include "data/glb_const.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <span>

#include "data/data_ranges.h"
#include "data/edition.h"
#include "data/error_kind.h"
#include "data/game_data_archive.h"
#include "data/glb_const_keys.h"
#include "data/nk_mem_ini_file.h"
#include "data/qd_arc.h"
#include "data/record_field.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// "◆" in Shift-JIS: the ini file is a Shift-JIS text like every game file.
constexpr const char* kDiamond = "\x81\x9f";

// Flag keys are one byte wide and every other key four, so ALLHS_F at 920 reads one byte while
// KESOTIME at 928 reads four.
std::size_t KeySize(const TConstKey& key) {
  return key.Flag ? 1 : sizeof(std::int32_t);
}

std::int32_t ReadKey(const TQXConstBlock& b, const TConstKey& key) {
  return ReadRecordField(b, key.Offset, KeySize(key));
}

// A flag stores 1 for any value other than 0.
void WriteKey(TQXConstBlock& b, const TConstKey& key, std::int32_t v) {
  WriteRecordField(b, key.Offset, KeySize(key), key.Flag ? (v != 0 ? 1 : 0) : v);
}

}  // namespace

const char* ConstIniName(std::uint8_t variant) {
  return variant == 0 ? "data\\dbg\\qx.ini" : "data\\dbg\\qx2.ini";
}

void WriteConstIniKeys(TNkMemIniFile& ini, const TQXConstBlock& block, bool describe) {
  for (const TConstSection& section : ConstSections) {
    // A section's keys lie together in ConstKeys from FirstKey onward, so walking the sections in
    // order visits the keys in block order.
    for (std::uint16_t i = 0; i < section.KeyCount; ++i) {
      const TConstKey& key = ConstKeys[section.FirstKey + i];
      ini.WriteInteger(section.Name, key.Name, ReadKey(block, key));
      if (describe && key.Description != nullptr) {
        ini.SetKeyComment(section.Name, key.Name, key.Description);
      }
      // The comment can only attach once the section exists, so it follows
      // the section's first key.
      if (describe && i == 0) {
        ini.SetSectionComment(section.Name,
                              std::string(kDiamond) + " " + section.Description + " " + kDiamond);
      }
    }
  }
}

std::string ConstIniText(const TQXConstBlock& block) {
  // This ini is built from an empty argument and used only to produce text, with describe on as in
  // a first save.
  TNkMemIniFile ini({});
  WriteConstIniKeys(ini, block, true);
  return ini.BuildText();
}

TQXConstBlock DefaultConstBlock() {
  // Starting from a zeroed block keeps any byte that no key covers at zero.
  TQXConstBlock b{};
  for (const TConstKey& key : ConstKeys) {
    WriteKey(b, key, key.Default);
  }
  return b;
}

// Grades 0..3 pick a member by name; 4 and any out-of-range value, negative included, take the
// very strong member, so grade 9 returns GRVSS.
std::int32_t JumpGravity(const TQXConstBlock& k, std::int32_t grade) {
  switch (grade) {
    case 0:
      return k.QXJP.GRVWW;
    case 1:
      return k.QXJP.GRVW;
    case 2:
      return k.QXJP.GRV;
    case 3:
      return k.QXJP.GRVS;
    default:
      return k.QXJP.GRVSS;
  }
}

std::int32_t JumpDistancePercent(const TQXConstBlock& k, std::int32_t grade) {
  switch (grade) {
    case 0:
      return k.QXJP.GRVWWDX;
    case 1:
      return k.QXJP.GRVWDX;
    case 2:
      return k.QXJP.GRVDX;
    case 3:
      return k.QXJP.GRVSDX;
    default:
      return k.QXJP.GRVSSDX;
  }
}

std::int32_t PassCatchJumpTime(const TQXConstBlock& k, std::int32_t grade) {
  switch (grade) {
    case 0:
      return k.QXPASS.PACAJPTIMEWW;
    case 1:
      return k.QXPASS.PACAJPTIMEW;
    case 2:
      return k.QXPASS.PACAJPTIME;
    case 3:
      return k.QXPASS.PACAJPTIMES;
    default:
      return k.QXPASS.PACAJPTIMESS;
  }
}

std::int32_t PassCatchNoJumpY(const TQXConstBlock& k, std::int32_t grade) {
  switch (grade) {
    case 0:
      return k.QXPASS.PACANOJPYWW;
    case 1:
      return k.QXPASS.PACANOJPYW;
    case 2:
      return k.QXPASS.PACANOJPY;
    case 3:
      return k.QXPASS.PACANOJPYS;
    default:
      return k.QXPASS.PACANOJPYSS;
  }
}

// Only grades 0 and 1 have members; grade 2 or any other value returns 0.
std::int32_t PassStandAimJumpY(const TQXConstBlock& k, std::int32_t grade) {
  switch (grade) {
    case 0:
      return k.QXPASS.PATGSTJPYWW;
    case 1:
      return k.QXPASS.PATGSTJPYW;
    default:
      return 0;
  }
}

// The timing families are five start keys then five width keys; the switch
// names each one so a reordered block can never shift a grade silently.
#define QX_TIMING_FAMILY(Start, Width, Sec, Key)                   \
  std::int32_t Start(const TQXConstBlock& k, std::int32_t grade) { \
    switch (grade) {                                               \
      case 0:                                                      \
        return k.Sec.Key##0;                                       \
      case 1:                                                      \
        return k.Sec.Key##1;                                       \
      case 2:                                                      \
        return k.Sec.Key##2;                                       \
      case 3:                                                      \
        return k.Sec.Key##3;                                       \
      default:                                                     \
        return k.Sec.Key##4;                                       \
    }                                                              \
  }                                                                \
  std::int32_t Width(const TQXConstBlock& k, std::int32_t grade) { \
    switch (grade) {                                               \
      case 0:                                                      \
        return k.Sec.Key##0W;                                      \
      case 1:                                                      \
        return k.Sec.Key##1W;                                      \
      case 2:                                                      \
        return k.Sec.Key##2W;                                      \
      case 3:                                                      \
        return k.Sec.Key##3W;                                      \
      default:                                                     \
        return k.Sec.Key##4W;                                      \
    }                                                              \
  }

// Each line defines a Start and a Width function: DashSpecialStart(k, 2) returns DHSSTP2, and
// DashSpecialWidth(k, 7) returns DHSSTP4W.
QX_TIMING_FAMILY(DashSpecialStart, DashSpecialWidth, QXSHOOT, DHSSTP)
QX_TIMING_FAMILY(JumpSpecialStart, JumpSpecialWidth, QXSHOOT, DJHSFRM)
QX_TIMING_FAMILY(JumpNiceStart, JumpNiceWidth, QXSHOOT, JNSFRM)
QX_TIMING_FAMILY(DashNiceStart, DashNiceWidth, QXSHOOT, DNSSTP)
QX_TIMING_FAMILY(DashJumpNiceStart, DashJumpNiceWidth, QXSHOOT, DJNSFRM)
QX_TIMING_FAMILY(JumpNiceNiceStart, JumpNiceNiceWidth, QXSHOOT, JNNSFRM)

#undef QX_TIMING_FAMILY

bool DivisorsPositive(const TQXConstBlock& k) {
  // Keys that are not divisors pass whatever their value; one divisor key at 0 or below fails the
  // whole block.
  return std::all_of(ConstKeys.begin(), ConstKeys.end(), [&k](const TConstKey& key) {
    return !IsDivisorKey(key) || ReadKey(k, key) > 0;
  });
}

const char* ConstMemberName(std::uint8_t variant) {
  return variant == 0 ? "qxini.vek" : "qxini2.vek";
}

// Loads variant 0 at once; the result decides whether the destructor saves.
TGlbConst::TGlbConst() : save_on_destroy_(true) {
  LoadSaveConst(true, 0);
}

TGlbConst::TGlbConst(NoLoad) : save_on_destroy_(false) {}

TGlbConst::~TGlbConst() {
  // A table that never loaded is not written over the files it could not read.
  if (!save_on_destroy_ || !last_load_.ok()) {
    return;
  }
  // Saves under Variant, the variant the last load recorded.
  if (const GameDataResult saved = LoadSaveConst(false, Variant); !saved.ok()) {
    std::cerr << "constant table save: " << saved.reason << '\n';
  }
  if constexpr (DevDataMode != 0) {
    // The save above has just put the keys into ini_, and UpdateFile is what writes them to the
    // file; ini_ exists only once ExchangeIni has run.
    if (ini_) {
      if (const platform::FileResult written = ini_->UpdateFile(); !written.ok()) {
        std::cerr << "constant table ini: " << written.reason << '\n';
      }
    }
  }
}

GameDataResult TGlbConst::LoadSaveConst(bool read, std::uint8_t variant) {
  // Variant is set before the attempt, so a failed load still changes it.
  Variant = variant;
  GameDataResult result;
  if constexpr (DevDataMode != 0) {
    result = ExchangeIni(read, variant);
  } else {
    if (read) {
      result = LoadFromArchive(variant);
    } else {
      SavedFlag = 1;  // the shipped game never writes the table back
    }
  }
  // Only reads update last_load_, so a failed save leaves the last load's outcome in place.
  if (read) {
    last_load_ = result;
  }
  return result;
}

GameDataResult TGlbConst::LoadFromArchive(std::uint8_t variant) {
  const char* member = ConstMemberName(variant);
  const TGameDataMembers read = ReadGameDataMembers({member}, GameFolder);
  if (!read.ok()) {
    return {GameDataErrorOf(QdaErrorKind(read.error)), read.reason};
  }
  const std::vector<std::uint8_t>& bytes = read.members[0];
  // A short member leaves the tail zero, a longer one is cut.
  TQXConstBlock block{};
  if (!bytes.empty()) {
    // A 980-byte member leaves the last four bytes zero, and a 1000-byte one loses its last 16.
    std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof block));
  }
  // Block stays as it was unless both checks pass.
  if (!DivisorsPositive(block) || !CheckConstRanges(block).ok()) {
    return GameDataFailure(TErrorKind::kFileVerErr, member);
  }
  Block = block;
  return {};
}

GameDataResult TGlbConst::ExchangeIni(bool read, std::uint8_t variant) {
  const char* ini_name = ConstIniName(variant);
  // Each call creates a new ini object, which replaces the previous one and reads its file from
  // under GameFolder.
  ini_ = std::make_unique<TNkMemIniFile>(GameFilePath(GameFolder, ini_name));
  TNkMemIniFile& ini = *ini_;
  if (read) {
    // Starting from the current Block keeps any byte that no key covers.
    TQXConstBlock loaded = Block;
    for (const TConstSection& section : ConstSections) {
      for (std::uint16_t i = 0; i < section.KeyCount; ++i) {
        const TConstKey& key = ConstKeys[section.FirstKey + i];
        WriteKey(loaded, key, ini.ReadInteger(section.Name, key.Name, key.Default));
      }
    }
    if (!DivisorsPositive(loaded) || !CheckConstRanges(loaded).ok()) {
      return GameDataFailure(TErrorKind::kFileVerErr, ini_name);
    }
    Block = loaded;
    return {};
  }
  // Descriptions are written only on the first save, while SavedFlag is still 0.
  WriteConstIniKeys(ini, Block, SavedFlag == 0);
  SavedFlag = 1;
  // The dump is the block's 984 bytes as they lie in memory, written whole to the program's
  // folder, not under GameFolder.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Block);
  const std::filesystem::path dump = platform::ProgramFolder() / ConstMemberName(variant);
  const platform::FileResult written =
      platform::WriteFileAtomic(dump, std::span<const std::uint8_t>(bytes, sizeof Block));
  if (!written.ok()) {
    return {GameDataError::kWriteFailed, written.reason};
  }
  return {};
}

}  // namespace qx
