#include "match/support/hand_data_pack.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "data/glb_const.h"
#include "data/grp_data.h"
#include "data/qd_arc.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "match/shot_rec.h"
#include "match/support/match_fixture.h"

namespace qx::test {

namespace {

template <typename T>
std::vector<uint8_t> BytesOf(const T& v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::filesystem::path FreshTempDir(const char* stem) {
  static std::atomic<int> counter{0};
  const auto dir =
      std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(getpid()) +
                                                "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void THandDataPack::Write(const std::filesystem::path& Folder) const {
  const auto data = Folder / "data";
  std::filesystem::create_directories(data);
  TMatchEnv env;
  auto block = std::make_unique<TAllObTx>(env);
  FillRosters(*block);
  FillRankTable(*block);
  if (ZeroDivisorRow) {
    block->RankTable[3].Col[20] = 0;
  }
  // Every shot that divides by one of its parameters gets a usable one.
  for (const TShotDivisorParam& d : kShotDivisorParams) {
    block->ShotTable[d.Special].Param[d.Param] = 8;
  }
  if (ZeroShotPeriod) {
    block->ShotTable[kShotDivisorParams[0].Special].Param[kShotDivisorParams[0].Param] = 0;
  }
  auto grp = std::make_unique<TGrpData>();
  FillMotionTable(*grp);
  const TQXConstBlock k = DefaultConstBlock();

  const auto ks = BytesOf(k);
  const auto rank = BytesOf(block->RankTable);
  const auto shots = BytesOf(block->ShotTable);
  const auto cells = BytesOf(grp->Cells);
  const auto motions = BytesOf(grp->Motion);
  const std::vector<QdaMember> tables = {{"qxini.vek", ks},         {"QXRankdata.vek", rank},
                                         {"QXRankdata2.vek", rank}, {"QXShootdata.vek", shots},
                                         {"QXBMPData.vek", cells},  {"QXMotionData.vek", motions}};
  WriteFile(data / "QXData.nk2", QdaWriteArchive("QXDT", 0, 5, 0, true, tables).bytes);

  std::vector<std::vector<uint8_t>> records;
  std::vector<std::string> names;
  for (int k2 = 0; k2 < Members; ++k2) {
    std::vector<uint8_t> rec(24 + kQdaRawRecordBytes, 0);
    const TQXCharRec& c = block->CharTable[(k2 / 7) % kRosterTeams][k2 % 7];
    std::memcpy(rec.data() + 24, &c, kQdaRawRecordBytes);
    records.push_back(std::move(rec));
    char name[32];
    std::snprintf(name, sizeof(name), "def%03d.qxch", k2);
    names.emplace_back(name);
  }
  std::vector<QdaMember> members;
  for (size_t i = 0; i < records.size(); ++i) {
    members.push_back({names[i], records[i]});
  }
  WriteFile(data / "defteam.nk2", QdaWriteArchive("DEFT", 0, 2, 0, false, members).bytes);
  WriteFile(data / "fixteam.nk2", QdaWriteArchive("FIXT", 0, 0, 0, false, members).bytes);
}

}  // namespace qx::test
