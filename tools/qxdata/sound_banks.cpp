/*
 * Turns the effect and music sources into the game's bank files. ReadSoundSources parses both
 * texts, checks their numbering, and folds the texts, the renderer version and the sound font's
 * path and size into a hex fingerprint. CheckTableSounds makes sure the motion and shot tables
 * only play se numbers that an effect defines. MakeSoundBanks joins the effect and tune sharing a
 * bank and number into one job, renders the jobs on worker threads and encodes each to Ogg, adding
 * yse and zse layers for se. BuildSoundBanks does nothing when the stamp file holds the current
 * fingerprint; otherwise it writes every file, stamp last, and deletes bank audio files that are
 * no longer made.
 */
#include "sound_banks.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <thread>

#include "data_error.h"
#include "ogg_encode.h"
#include "pack_sources.h"
#include "platform/parallel_jobs.h"
#include "text_table.h"

namespace qxdata {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEffectsFile = "effects.txt";
constexpr const char* kMusicFile = "music.txt";
// The stamp holds the fingerprint and a newline; BuildSoundBanks compares it byte for byte.
constexpr const char* kStampFile = "data/wav/sources.stamp";
// Bumped whenever the renderer changes what the same sources sound like.
constexpr const char* kRendererVersion = "sound-banks 6";
// This caps only the default thread count; a positive options.threads is used as given.
constexpr int kMaxThreads = 4;

struct BankFolder {
  const char* bank;  // the source's bank name
  const char* path;  // file name below the program's folder, without the number
};
// FileName maps bank names to paths through this table, and BuildSoundBanks scans each entry's
// folder for stale files, so a new bank needs an entry here.
constexpr BankFolder kFolders[] = {
    {"se", "data/wav/se/se/se"}, {"yse", "data/wav/se/yse/yse"}, {"zse", "data/wav/se/zse/zse"},
    {"sse", "data/wav/sse/sse"}, {"bgm", "data/wav/bgm/bgm"},
};

// Appends a three-digit number, so bank "sse" and n 7 give "data/wav/sse/sse007.ogg"; a bank not
// in kFolders gives an empty string.
std::string FileName(std::string_view bank, int n) {
  for (const BankFolder& f : kFolders) {
    if (bank == f.bank) {
      char number[8];
      std::snprintf(number, sizeof(number), "%03d", n);
      return std::string(f.path) + number + ".ogg";
    }
  }
  return {};
}

// FNV-1a, 64 bits: enough to notice a changed source.
void Fold(uint64_t& h, std::string_view bytes) {
  for (const char c : bytes) {
    h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  }
  // Folding 0xFF after each piece marks where it ends, so "ab" then "c" and "a" then "bc" feed
  // different byte streams.
  h = (h ^ 0xFF) * 0x100000001B3ull;
}

// Each bank numbered from 0 without a gap; an effect or a tune per number (sse: one of each).
void CheckNumbers(const SoundSources& s) {
  // Effects and tunes go into separate maps, so one sse number may hold an effect and a tune, but
  // a repeat within either kind fails, naming the line that gave it first.
  std::map<std::string, std::map<int, int>> effects, tunes;  // bank -> number -> line
  const auto note = [](auto& table, const SoundSlot& slot, const char* file) {
    // emplace keeps the first line and reports false when the number is already taken.
    if (!table[slot.bank].emplace(slot.number, slot.line).second) {
      throw DataError(file, slot.line,
                      slot.bank + " " + std::to_string(slot.number) + " is already given on line " +
                          std::to_string(table[slot.bank][slot.number]));
    }
  };
  for (const EffectDef& e : s.effects) {
    note(effects, e.slot, kEffectsFile);
  }
  for (const TuneDef& t : s.tunes) {
    note(tunes, t.slot, kMusicFile);
  }
  // Only se, sse and bgm are checked, because the yse and zse files are made from the se effects.
  for (const char* bank : {"se", "sse", "bgm"}) {
    std::set<int> numbers;
    for (const auto& [n, line] : effects[bank]) {
      numbers.insert(n);
    }
    for (const auto& [n, line] : tunes[bank]) {
      numbers.insert(n);
    }
    const char* file = std::string_view(bank) == "bgm" ? kMusicFile : kEffectsFile;
    if (numbers.empty()) {
      throw DataError(file, 0, std::string("bank ") + bank + " has no sound");
    }
    // A gapless set from 0 has its largest number equal to its size minus one; for {0, 1, 3}, 3 +
    // 1 differs from 3, and the loop finds the gap at 1.
    if (*numbers.rbegin() + 1 != static_cast<int>(numbers.size())) {
      int gap = 0;
      while (numbers.count(gap) != 0) {
        ++gap;
      }
      throw DataError(file, 0,
                      std::string("bank ") + bank + " has no sound " + std::to_string(gap) +
                          ", so the game would stop loading it there");
    }
  }
}

}  // namespace

SoundSources ReadSoundSources(const fs::path& folder, const SoundBuildOptions& options) {
  SoundSources s;
  const std::string effects = ReadTextFile(folder / kEffectsFile);
  const std::string music = ReadTextFile(folder / kMusicFile);
  s.effects = ParseEffects(kEffectsFile, effects);
  s.tunes = ParseTunes(kMusicFile, music);
  CheckNumbers(s);
  // 64-bit FNV-1a offset basis, the starting value that Fold continues from.
  uint64_t h = 0xCBF29CE484222325ull;
  Fold(h, kRendererVersion);
  Fold(h, effects);
  Fold(h, music);
  std::error_code ec;
  Fold(h, options.sound_font.string());
  // The font's path and size stand in for its content; with the error_code, a missing font folds
  // file_size's error value instead of throwing here.
  Fold(h, std::to_string(fs::file_size(options.sound_font, ec)));
  char hex[20];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(h));
  s.fingerprint = hex;
  return s;
}

void CheckTableSounds(const PackSources& tables, const SoundSources& sounds) {
  constexpr int64_t kFirstPlayed = 2;  // a motion frame's sound 0 or 1 plays nothing
  std::set<int64_t> made;
  // Only se numbers count, since the tables' sound columns index the se bank.
  for (const EffectDef& e : sounds.effects) {
    if (e.slot.bank == "se") {
      made.insert(e.slot.number);
    }
  }
  const auto check = [&](const char* file, int64_t first) {
    const TextTable table = TextTable::Parse(file, tables.Text(file));
    for (const TableRow& row : table.Rows()) {
      const int64_t n = table.Int(row, "sound", 0, SoundBankLast("se"));
      // Motions skip sounds 0 and 1, which play nothing; shots require every number, 0 included,
      // to be made.
      if (n >= first && made.count(n) == 0) {
        table.Fail(row, "sound " + std::to_string(n) + " is not made by sound/" + kEffectsFile);
      }
    }
  };
  check("motions.txt", kFirstPlayed);
  check("shots.txt", 0);
}

std::vector<PackFile> MakeSoundBanks(const SoundSources& sources,
                                     const SoundBuildOptions& options) {
  // One job a number: the longest (music) first so no thread is left with one at the end.
  struct Job {
    std::string bank;
    int number = 0;
    const TuneDef* tune = nullptr;
    const EffectDef* effect = nullptr;
  };
  // Keying by bank and number merges an effect and a tune of the same slot into one job; the map
  // also orders jobs by bank, then by number.
  std::map<std::pair<std::string, int>, Job> byNumber;
  for (const TuneDef& t : sources.tunes) {
    Job& j = byNumber[{t.slot.bank, t.slot.number}];
    // Tunes are placed first; the effect loop below keeps the tune pointer already stored in the
    // job.
    j = {t.slot.bank, t.slot.number, &t, j.effect};
  }
  for (const EffectDef& e : sources.effects) {
    Job& j = byNumber[{e.slot.bank, e.slot.number}];
    j = {e.slot.bank, e.slot.number, j.tune, &e};
  }
  std::vector<Job> jobs;
  for (const auto& [key, job] : byNumber) {
    jobs.push_back(job);
  }
  // The sort is stable, so tune jobs move to the front and each group keeps its bank and number
  // order.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
    return (a.tune != nullptr) > (b.tune != nullptr);
  });
  // Each job writes only its own slots here, so the workers share no written state.
  std::vector<std::vector<PackFile>> results(jobs.size());
  std::vector<std::exception_ptr> failures(jobs.size());
  const auto work = [&](size_t i) {
    try {
      const Job& j = jobs[i];
      StereoSound sound;
      if (j.tune != nullptr) {
        sound = RenderTune(*j.tune, options.sound_font);
      }
      if (j.effect != nullptr) {
        sound.Mix(RenderEffect(*j.effect));
        // An effect-only job ends at the effect's own peak, and an effect mixed with a tune is
        // brought back to kMusicPeak; a tune-only job keeps RenderTune's scaling.
        sound.Normalize(j.tune != nullptr ? kMusicPeak : j.effect->peak);
      }
      results[i].push_back({FileName(j.bank, j.number), EncodeOgg(sound), false});
      // The yse and zse layers come from the finished se sound and share its number.
      if (j.bank == "se") {
        results[i].push_back({FileName("yse", j.number), EncodeOgg(HeightLayer(sound)), false});
        results[i].push_back({FileName("zse", j.number), EncodeOgg(DepthLayer(sound)), false});
      }
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = options.threads > 0 ? options.threads : std::min(cores, kMaxThreads);
  // This runs on this thread before any worker, and only when there are tunes to render.
  if (!sources.tunes.empty()) {
    PrepareSynthesisers();
  }
  platform::ForEachOnThreads(jobs.size(), threads, work);
  std::vector<PackFile> files;
  // Failures are checked in job order, so the first failing job in that order is rethrown and no
  // files are returned.
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (failures[i]) {
      std::rethrow_exception(failures[i]);
    }
    for (PackFile& f : results[i]) {
      files.push_back(std::move(f));
    }
  }
  return files;
}

SoundBuildReport BuildSoundBanks(const SoundSources& sources, const fs::path& program_folder,
                                 const SoundBuildOptions& options) {
  const fs::path stamp = program_folder / kStampFile;
  std::error_code ec;
  // A matching stamp returns at once, with rebuilt false and zero files.
  if (fs::exists(stamp, ec) && ReadTextFile(stamp) == sources.fingerprint + "\n") {
    return {false, 0};
  }
  DataPack pack;
  pack.files = MakeSoundBanks(sources, options);
  pack.files.push_back({kStampFile, {}, false});
  const std::string line = sources.fingerprint + "\n";
  pack.files.back().bytes.assign(line.begin(), line.end());
  // The stamp goes last: a build that fails on the way leaves the banks marked as stale.
  const WriteReport written = WriteDataPack(pack, program_folder);
  std::set<fs::path> made;
  for (const PackFile& f : pack.files) {
    // The paths are normalised so they compare equal to the directory entries scanned below.
    made.insert(fs::path(program_folder / f.path).lexically_normal());
  }
  for (const BankFolder& f : kFolders) {
    const fs::path dir = (program_folder / f.path).parent_path();
    // With the error_code, a missing folder yields no entries; only .ogg and .wav files that were
    // not just written are removed.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string ext = entry.path().extension().string();
      if ((ext == ".ogg" || ext == ".wav") && made.count(entry.path().lexically_normal()) == 0) {
        fs::remove(entry.path(), ec);
      }
    }
  }
  // One is subtracted for the stamp file.
  return {true, written.written.size() - 1};
}

}  // namespace qxdata
