// The developer edition's CSV tables: qxdevcsv writes the archive's rank and shot tables
// out and the game's reader takes them back byte for byte; the reader's edge rules.
#include "match/dev_tables_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/game_data_archive.h"
#include "data/glb_const.h"
#include "data/glb_const_keys.h"
#include "data/nk_mem_ini_file.h"
#include "data/qd_arc.h"
#include "data/record_field.h"
#include "match/support/hand_data_pack.h"
#include "platform/paths.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// A value no constant holds, so a key missing from an ini file shows.
constexpr int32_t kAbsent = -123456789;

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> Member(const char* name) {
  const TGameDataMembers read = ReadGameDataMembers({name});
  EXPECT_TRUE(read.ok()) << read.reason;
  return read.ok() ? read.members[0] : std::vector<uint8_t>{};
}

template <typename T>
std::vector<uint8_t> Bytes(const T& table) {
  const auto* p = reinterpret_cast<const uint8_t*>(&table);
  return {p, p + sizeof table};
}

TEST(DevTablesCsv, EveryLooseFileTheDeveloperBuildReadsIsWrittenFromTheArchive) {
  test::TTempProgramFolder folder;
  test::THandDataPack{}.Write(folder.Path);
  // Only the archive: what the developer edition's pack writes beside it goes first.
  fs::remove_all(folder.Path / "data" / "dbg");
  fs::remove(folder.Path / "data" / "QXBMPData.vek");
  fs::remove(folder.Path / "data" / "QXMotionData.vek");
  const std::string command = "bin/qxdevcsv " + folder.Path.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const fs::path dbg = folder.Path / "data" / "dbg";

  TQXRankRow rank[kRankRows];
  const std::string rank_csv = Text(dbg / "QXRankData.csv");
  ParseRankCsv(rank_csv, rank);
  EXPECT_EQ(Bytes(rank), Member("QXRankdata.vek"));
  EXPECT_EQ(FormatRankCsv(rank), rank_csv);

  TQXShotRec shots[kShotRecCount];
  const std::string shot_csv = Text(dbg / "QXShootData.csv");
  ParseShotCsv(shot_csv, shots);
  EXPECT_EQ(Bytes(shots), Member("QXShootdata.vek"));
  EXPECT_EQ(FormatShotCsv(shots), shot_csv);

  // The constants as the ini files the developer edition reads, every key the archive's value.
  for (const uint8_t variant : {0, 1}) {
    const std::vector<uint8_t> member = Member(ConstMemberName(variant));
    TQXConstBlock block{};
    std::memcpy(&block, member.data(), std::min(member.size(), sizeof block));
    const TNkMemIniFile ini(platform::MapGamePath(folder.Path, ConstIniName(variant)));
    for (const TConstKey& key : ConstKeys) {
      EXPECT_EQ(ini.ReadInteger(key.Section, key.Name, kAbsent),
                ReadRecordField(block, key.Offset, key.Flag ? 1 : sizeof(int32_t)))
          << ConstIniName(variant) << " " << key.Section << " " << key.Name;
    }
  }

  // The cell and motion tables as the loose dumps the developer edition reads.
  for (const char* name : {"QXBMPData.vek", "QXMotionData.vek"}) {
    const std::string loose = Text(folder.Path / "data" / name);
    EXPECT_EQ(std::vector<uint8_t>(loose.begin(), loose.end()), Member(name)) << name;
  }
}

TEST(DevTablesCsv, CommentsEmptyLinesExtraRowsAndBadFieldsNeverOverflow) {
  std::string text = "/ comment\r\n\r\n1,2,x,4\n";
  for (int r = 0; r < 12; ++r) {
    text += std::to_string(r) + "\n";  // more rows than the table has
  }
  text += std::string(600, '7') + "\n";
  TQXRankRow rank[kRankRows];
  std::memset(rank, 0x55, sizeof rank);
  ParseRankCsv(text, rank);
  EXPECT_EQ(rank[0].Col[0], 1);
  EXPECT_EQ(rank[0].Col[2], 0) << "not a number";
  EXPECT_EQ(rank[0].Col[3], 4);
  EXPECT_EQ(rank[0].Col[4], 0) << "missing fields are zero";
  EXPECT_EQ(rank[8].Col[0], 7);

  std::string long_row = "9";
  for (int i = 0; i < 150; ++i) {
    long_row += ",1";  // more than 99 fields and longer than a line may be
  }
  ParseRankCsv(long_row, rank);
  EXPECT_EQ(rank[0].Col[kRankTableColumns - 1], 1);
  EXPECT_EQ(rank[1].Col[0], 0);

  TQXShotRec shots[kShotRecCount];
  ParseShotCsv("ABCDEFGHIJKLMNOP,second name that is long,5,99999999999,-3\n", shots);
  EXPECT_STREQ(shots[0].Name, "ABCDEFGHI");
  EXPECT_STREQ(shots[0].Name2, "second name t");
  EXPECT_EQ(shots[0].Attack, 5);
  EXPECT_EQ(shots[0].Speed, 0) << "out of the 32-bit range";
  EXPECT_EQ(shots[0].Sound, -3);
  EXPECT_EQ(shots[1].Attack, 0);
}

// Names that fill their whole field do not fit the reader's limit: they come back shorter by
// whole characters, never ending in half of one.
TEST(DevTablesCsv, NamesThatFillTheirFieldComeBackWithoutHalfACharacter) {
  const std::string five = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";  // five kana, ten bytes
  const std::string fourteen = "ABCDEFGHIJKLMN";
  TQXShotRec shots[kShotRecCount] = {};
  std::memcpy(shots[0].Name, five.data(), sizeof shots[0].Name);
  std::memcpy(shots[0].Name2, fourteen.data(), sizeof shots[0].Name2);
  shots[0].Attack = 7;
  TQXShotRec back[kShotRecCount];
  ParseShotCsv(FormatShotCsv(shots), back);
  EXPECT_EQ(std::string(back[0].Name), five.substr(0, 8));
  EXPECT_EQ(std::string(back[0].Name2), fourteen.substr(0, 13));
  EXPECT_EQ(back[0].Attack, 7);
}

}  // namespace
}  // namespace qx
