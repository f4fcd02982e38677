/*
 * Builds a game-data folder on disk from the match fixture's hand-made tables. Write fills a table
 * block and motion data, applies the faults its flags ask for, and packs each table's raw bytes
 * into one QXDT archive. It then hands the roster records to WriteRosterArchives, which packs them
 * into the two roster archives. FreshTempDir gives each caller its own folder to write into.
 */
#include "match/support/hand_data_pack.h"

#include "data/edition.h"
#include "match/dev_tables_csv.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "data/data_ranges.h"
#include "data/glb_const.h"
#include "data/grp_data.h"
#include "data/qd_arc.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "match/shot_rec.h"
#include "match/support/match_fixture.h"
#include "platform/paths.h"

namespace qx::test {

namespace {

template <typename T>
std::vector<uint8_t> BytesOf(const T& v) {
  // Copies the object's bytes as they lie in memory, sizeof(T) of them, so an array such as the
  // rank table comes out whole in one vector.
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
  // The process id keeps parallel test processes apart and the counter keeps calls within one
  // process apart: stem "pack" gives pack-<pid>-0, then pack-<pid>-1.
  const auto dir =
      std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(getpid()) +
                                                "-" + std::to_string(counter.fetch_add(1)));
  // A folder left by an earlier process with the same id is cleared first, so the caller starts
  // with an empty folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteRosterArchives(const std::filesystem::path& data_folder,
                         const std::vector<std::vector<uint8_t>>& records, int misnamed) {
  // A member is the 24-byte record header (left zero) and the first 232 bytes of the record.
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<std::string> names;
  for (size_t k = 0; k < records.size(); ++k) {
    std::vector<uint8_t> body(24, 0);
    body.insert(body.end(), records[k].begin(), records[k].begin() + kQdaRawRecordBytes);
    bodies.push_back(std::move(body));
    char name[32];
    // The index is compared as int, so the default misnamed of -1 matches no member; with misnamed
    // 2 the names run def000, def001, gap002, def003.
    std::snprintf(name, sizeof(name),
                  static_cast<int>(k) == misnamed ? "gap%03zu.qxch" : "def%03zu.qxch", k);
    names.emplace_back(name);
  }
  std::vector<QdaMember> members;
  for (size_t i = 0; i < bodies.size(); ++i) {
    members.push_back({names[i], bodies[i]});
  }
  // Both archives get the same member list; they differ only in tag and the numeric arguments.
  WriteFile(data_folder / "defteam.nk2", QdaWriteArchive("DEFT", 0, 2, 0, false, members).bytes);
  WriteFile(data_folder / "fixteam.nk2", QdaWriteArchive("FIXT", 0, 0, 0, false, members).bytes);
}

void THandDataPack::Write(const std::filesystem::path& folder) const {
  const auto data = folder / "data";
  std::filesystem::create_directories(data);
  TMatchEnv env;
  // The block serves here only as storage for the tables the fixture helpers fill; its environment
  // is a default one.
  auto block = std::make_unique<TAllObTx>(env);
  FillRosters(*block);
  FillRankTable(*block);
  if (ZeroDivisorRow) {
    block->RankTable[3].Col[kRankDivisorColumn] = 0;
  }
  // Every shot that divides by one of its parameters gets a usable one.
  for (const TShotDivisorParam& d : kShotDivisorParams) {
    // Every listed parameter gets 8 first, so the ZeroShotPeriod step below can overwrite just the
    // first listed one.
    block->ShotTable[d.Special].Param[d.Param] = 8;
  }
  if (ZeroShotPeriod) {
    block->ShotTable[kShotDivisorParams[0].Special].Param[kShotDivisorParams[0].Param] = 0;
  }
  auto grp = std::make_unique<TGrpData>();
  FillMotionTable(*grp);
  TQXConstBlock k = DefaultConstBlock();
  if (ConstantOutOfRange) {
    k.QXJP.BY = kDataValueLimit + 1;
  }
  if (RankOutOfRange) {
    block->RankTable[2].Col[kRankCatchWindowPower0] = -kDataValueLimit - 1;
  }

  const auto ks = BytesOf(k);
  const auto rank = BytesOf(block->RankTable);
  const auto shots = BytesOf(block->ShotTable);
  const auto cells = BytesOf(grp->Cells);
  const auto motions = BytesOf(grp->Motion);
  // The constants and the rank table each go in twice, under two member names, from the same
  // bytes.
  const std::vector<QdaMember> tables = {{"qxini.vek", ks},
                                         {"qxini2.vek", ks},
                                         {"QXRankdata.vek", rank},
                                         {"QXRankdata2.vek", rank},
                                         {"QXShootdata.vek", shots},
                                         {"QXBMPData.vek", cells},
                                         {"QXMotionData.vek", motions}};
  WriteFile(data / "QXData.nk2", QdaWriteArchive("QXDT", 0, 5, 0, true, tables).bytes);
  if constexpr (DevDataMode == 1) {
    // The developer edition reads the same tables from its loose files.
    for (const TDevLooseFile& f : DevLooseFiles({ks, ks, rank, rank, shots, cells, motions})) {
      const std::filesystem::path target = platform::MapGamePath(folder, f.Name);
      std::filesystem::create_directories(target.parent_path());
      WriteFile(target, f.Bytes);
    }
  }

  std::vector<std::vector<uint8_t>> records;
  for (int slot = 0; slot < Members; ++slot) {
    // Slot picks team slot / 7 and member slot % 7, wrapping past the last team: slot 9 gives team
    // 1, member 2.
    const auto* c =
        reinterpret_cast<const uint8_t*>(&block->CharTable[(slot / 7) % kRosterTeams][slot % 7]);
    records.emplace_back(c, c + sizeof(TQXCharRec));
  }
  WriteRosterArchives(data, records);
}

}  // namespace qx::test
