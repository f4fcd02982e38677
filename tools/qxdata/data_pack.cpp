/*
 * Builds every file of the data folder in memory, then writes it. MakeDataPack parses each source
 * table and turns it into the match tables, rosters, messages, manuals, default configuration, art
 * and font. Binary tables are wrapped into archives, and each archive must pass the game's digest
 * and header checks before it is kept. WriteDataPack walks the finished list in order, keeps
 * player-owned files that already exist and writes the rest atomically.
 */
#include "data_pack.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "anim_source.h"
#include "art.h"
#include "cfg_source.h"
#include "const_source.h"
#include "data/edition.h"
#include "data/qd_arc.h"
#include "data_error.h"
#include "match/dev_tables_csv.h"
#include "message_source.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "rank_source.h"
#include "roster_source.h"
#include "shot_source.h"

namespace qxdata {

namespace {

// The source's own name is passed to the parser along with its text.
TextTable Table(const PackSources& sources, const std::string& name) {
  return TextTable::Parse(name, sources.Text(name));
}

std::vector<uint8_t> BytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// `file` only labels errors. The tag and v0..v2 are written into the header and must match again
// on read-back.
std::vector<uint8_t> Archive(const std::string& file, std::string_view tag, uint8_t v0, uint8_t v1,
                             uint8_t v2, bool compress,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& in) {
  std::vector<qx::QdaMember> members;
  members.reserve(in.size());
  for (const auto& [name, bytes] : in) {
    members.push_back(qx::QdaMember{name, bytes});
  }
  qx::QdaBytes out = qx::QdaWriteArchive(tag, v0, v1, v2, compress, members);
  if (!out.ok()) {
    throw DataError(file, 0, "archive not written: " + out.reason);
  }
  // Read back with the game's own checks before anything reaches the disk.
  if (!qx::QdaCheckDigest(out.bytes, 8).ok() ||
      !qx::QdaCheckHeader(out.bytes, tag, v0, v1, v2).ok()) {
    throw DataError(file, 0, "archive fails its own digest or header check");
  }
  // The archive bytes are moved out of the result rather than copied.
  return std::move(out.bytes);
}

}  // namespace

DataPack MakeDataPack(const PackSources& sources) {
  DataPack pack;

  // Tables of the match.
  const qx::TQXConstBlock block = BuildConstBlock(Table(sources, "constants.txt"));
  // Kept as a named table because the motion table is built against it too.
  const TextTable cells = Table(sources, "cells.txt");
  const std::vector<uint8_t> cell_member = BuildCellMember(cells);
  const std::vector<uint8_t> motion_member =
      BuildMotionMember(Table(sources, "motions.txt"), cells);
  const std::vector<uint8_t> rank_member = BuildRankMember(Table(sources, "ranks.txt"));
  const auto shots = BuildShotTable(Table(sources, "shots.txt"));
  const std::vector<uint8_t> const_member = BytesOf(&block, sizeof block);
  const std::vector<uint8_t> shot_member = ShotMember(shots);
  // The paired members qxini/qxini2 and QXRankdata/QXRankdata2 get identical bytes.
  pack.files.push_back({"data/QXData.nk2", Archive("QXData.nk2", "QXDT", 0, 5, 0, true,
                                                   {{"qxini.vek", const_member},
                                                    {"qxini2.vek", const_member},
                                                    {"QXBMPData.vek", cell_member},
                                                    {"QXMotionData.vek", motion_member},
                                                    {"QXRankdata.vek", rank_member},
                                                    {"QXRankdata2.vek", rank_member},
                                                    {"QXShootdata.vek", shot_member}})});
  if constexpr (qx::DevDataMode == 1) {
    // The developer edition reads these tables from loose files instead of the archive. They
    // are the developer's to edit, so a rebuild makes them only where they are missing
    // (qxdevcsv brings them back to the archive's tables).
    for (qx::TDevLooseFile& f :
         qx::DevLooseFiles({const_member, const_member, rank_member, rank_member, shot_member,
                            cell_member, motion_member})) {
      // The trailing true marks these player-owned, so WriteDataPack leaves an existing copy
      // untouched.
      pack.files.push_back(
          {platform::MapGamePath({}, f.Name).generic_string(), std::move(f.Bytes), true});
    }
  }

  // Rosters: the same members in both archives (the full edition reads
  // "fixteam", the regional one "defteam").
  const Rosters rosters = BuildRosters(Table(sources, "teams.txt"), Table(sources, "members.txt"));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> roster_members;
  for (size_t k = 0; k < rosters.chars.size(); ++k) {
    char name[32];
    // Member names run def000.qxch, def001.qxch and on; snprintf truncates rather than overruns
    // the 32-byte buffer.
    std::snprintf(name, sizeof name, "def%03zu.qxch", k);
    roster_members.emplace_back(name, RosterMemberFile(rosters.chars[k]));
  }
  // Both archives hold the same members and differ only in tag, version bytes and file name.
  pack.files.push_back(
      {"data/defteam.nk2", Archive("defteam.nk2", "DEFT", 0, 2, 0, false, roster_members)});
  pack.files.push_back(
      {"data/fixteam.nk2", Archive("fixteam.nk2", "FIXT", 0, 0, 0, false, roster_members)});

  const std::string messages = BuildMessageFile("qxmsg.txt", sources.Text("qxmsg.txt"));
  pack.files.push_back({"data/qxmsg.txt", BytesOf(messages.data(), messages.size())});

  // The manual the game's Manual item opens, in each language, as written.
  for (const char* manual : {"manual_ENG.txt", "manual_JPN.txt"}) {
    const std::string& text = sources.Text(manual);
    pack.files.push_back({std::string("manual/") + manual, BytesOf(text.data(), text.size())});
  }

  const qx::TQXCfgRec cfg = BuildCfgRec(Table(sources, "config.txt"));
  // The configuration is player-owned: it is written only when the player has no qxcfg.vek.
  pack.files.push_back({"data/qxcfg.vek", BytesOf(&cfg, sizeof cfg), true});

  // Pictures and the font.
  ArtInput art;
  // These point at locals of this function, so DrawAllArt must be done with them before it
  // returns.
  art.rosters = &rosters;
  art.shots = &shots;
  art.sources = &sources;
  ArtOutput drawn = DrawAllArt(art);
  // Drawn files and notes are moved into the pack after every table file, so writing order follows
  // this push order.
  for (PackFile& f : drawn.files) {
    pack.files.push_back(std::move(f));
  }
  for (std::string& n : drawn.notes) {
    pack.notes.push_back(std::move(n));
  }
  return pack;
}

WriteReport WriteDataPack(const DataPack& pack, const std::filesystem::path& program_folder) {
  WriteReport report;
  for (const PackFile& f : pack.files) {
    const std::filesystem::path target = program_folder / f.path;
    std::error_code ec;
    // The error_code form never throws; if existence cannot be determined, exists returns false
    // and the file is written.
    if (f.player_owned && std::filesystem::exists(target, ec)) {
      report.kept.push_back(f.path);
      continue;
    }
    // create_directories succeeds with no error when the folder already exists, so only a real
    // failure reaches the throw.
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
      throw DataError(target.parent_path().string(), 0, "folder not made: " + ec.message());
    }
    // Each file is replaced atomically, so a failed write leaves that file's previous contents
    // intact.
    const platform::FileResult r = platform::WriteFileAtomic(target, f.bytes);
    if (!r.ok()) {
      throw DataError(target.string(), 0, "not written: " + r.reason);
    }
    report.written.push_back(f.path);
  }
  return report;
}

}  // namespace qxdata
