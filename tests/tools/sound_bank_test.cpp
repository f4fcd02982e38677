// The sound banks built from data-src/sound: every file decodes with the
// game's own decoder and loader, is neither clipped nor silent, effects are
// short, music loops without a click, every number the game plays is there,
// and the banks are only rebuilt when their sources change.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "data_error.h"
#include "platform/paths.h"
#include "platform/audio_mixer.h"
#include "qxsim/sim_args.h"
#include "qxsim/sim_run.h"
#include "qxsim/sim_sound.h"
#include "sound_banks.h"
#include "sound_input/ogg_data.h"
#include "sound_input/ogg_data_ctrl.h"
#include "sound_input/sound_channels.h"
#include "text_table.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

namespace fs = std::filesystem;
using testing::RepoSources;
using testing::ScratchFolder;

constexpr int kFullScale = 32767;
constexpr int kSilentPeak = 2000;  // a sound must reach at least this
constexpr double kEffectSeconds = 2.0;
constexpr int kSeamStep = 4096;        // an eighth of full scale between the last and first frame
constexpr int64_t kSeamWindow = 2048;  // frames on each side of the seam it is measured against
constexpr int kQuietBend = 64;         // a bend this small is inaudible anywhere
constexpr size_t kFramesPerSecond = 44100;

fs::path RepoSoundFolder() {
  const char* root = std::getenv("QX_SOURCE_DIR");
  return fs::path(root != nullptr ? root : ".") / "data-src" / "sound";
}

struct Decoded {
  std::string path;
  std::vector<uint8_t> bytes;
  qx::TOggDecodeResult pcm;
  size_t frames = 0;  // sound frames before the decoder's padding
  int peak = 0;
};

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The repository's banks, built into the test folder (and kept there, so the other test
// programs and later runs find them up to date), decoded by the game's decoder.
class SoundBanks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(qx::BindVorbis(&error)) << error;
    {
      // ctest runs this suite's cases as programs side by side: one builds, the others wait.
      fs::create_directories(Folder());
      const int lock = open((Folder() / ".lock").c_str(), O_CREAT | O_RDWR, 0644);
      ASSERT_GE(lock, 0);
      flock(lock, LOCK_EX);
      BuildSoundBanks(ReadSoundSources(RepoSoundFolder(), {}), Folder(), {});
      flock(lock, LOCK_UN);
      close(lock);
    }
    for (const auto& entry : fs::recursive_directory_iterator(Folder() / "data" / "wav")) {
      if (entry.path().extension() != ".ogg") {
        continue;
      }
      Decoded d;
      d.path = entry.path().lexically_relative(Folder()).generic_string();
      d.bytes = ReadAll(entry.path());
      files_->emplace(d.path, std::move(d));
    }
  }

  // The file decoded by the game's decoder (once).
  static const Decoded& Decode(const std::string& path) {
    Decoded& d = files_->at(path);
    if (d.pcm.Pcm == nullptr && d.pcm.ok()) {
      d.pcm = qx::DecodeOggStream(d.bytes);
      if (d.pcm.Pcm != nullptr) {
        qx::TOggData probe;
        probe.Open(d.bytes);
        d.frames = static_cast<size_t>(probe.PcmFrames());
        for (const int16_t s : d.pcm.Pcm->samples) {
          d.peak = std::max(d.peak, std::abs(static_cast<int>(s)));
        }
      }
    }
    return d;
  }
  static void TearDownTestSuite() { files_->clear(); }

  static fs::path Folder() { return fs::current_path() / "sound-bank-test"; }
  static bool Has(const std::string& path) { return files_->count(path) != 0; }
  static std::map<std::string, Decoded>* files_;
};
std::map<std::string, Decoded>* SoundBanks::files_ = new std::map<std::string, Decoded>;

std::string Name(const std::string& prefix, int n) {
  char number[8];
  std::snprintf(number, sizeof(number), "%03d", n);
  return prefix + number + ".ogg";
}

TEST_F(SoundBanks, EveryFileDecodesUnclippedAndAudible) {
  ASSERT_FALSE(files_->empty());
  for (const auto& [path, file] : *files_) {
    SCOPED_TRACE(path);
    const Decoded& d = Decode(path);
    ASSERT_NE(d.pcm.Pcm, nullptr) << d.pcm.reason;
    EXPECT_LT(d.peak, kFullScale);
    EXPECT_GT(d.peak, kSilentPeak);
    const bool music = path.find("/bgm/") != std::string::npos;
    // The jingles of the versus screen and the results play at the music volume and ring on.
    const bool jingle = path.find("/sse/sse00") != std::string::npos &&
                        std::string("5789").find(path[path.size() - 5]) != std::string::npos;
    if (!music && !jingle) {
      EXPECT_LT(static_cast<double>(d.frames) / kFramesPerSecond, kEffectSeconds);
    }
  }
}

// Only music loops: its length fills the decoder's buffer exactly, it carries one loop point
// over the whole track, and its last frame runs into its first without a jump.
TEST_F(SoundBanks, MusicLoopsCleanly) {
  int tracks = 0;
  for (const auto& [path, file] : *files_) {
    SCOPED_TRACE(path);
    const qx::TAlphaHeader header = qx::ReadAlphaHeader(file.bytes);
    const bool looped = header.Present();
    const qx::TOggLoopTable& loops = header.Points;
    if (path.find("/bgm/") == std::string::npos) {
      EXPECT_FALSE(looped);
      continue;
    }
    const Decoded& d = Decode(path);
    ASSERT_NE(d.pcm.Pcm, nullptr) << d.pcm.reason;
    ++tracks;
    ASSERT_TRUE(looped);
    EXPECT_EQ(loops[0].Count, -1);
    EXPECT_EQ(loops[0].Start, 0.0f);
    EXPECT_NEAR(loops[0].End, static_cast<double>(d.frames) / kFramesPerSecond, 1e-4);
    EXPECT_EQ(d.frames % kLoopGrain, 0u);
    EXPECT_GE(d.frames, kMinLoopFrames);
    const auto& s = d.pcm.Pcm->samples;
    ASSERT_EQ(s.size(), d.frames * 2);
    // A click is a bend in the wave that nothing near it matches: the seam's second
    // difference against the largest one in the frames around it, on both sides.
    const auto at = [&](int64_t frame, size_t c) {
      const int64_t n = static_cast<int64_t>(d.frames);
      return static_cast<int>(s[static_cast<size_t>((frame % n + n) % n) * 2 + c]);
    };
    const auto bend = [&](int64_t f, size_t c) {
      return std::abs(at(f + 1, c) - 2 * at(f, c) + at(f - 1, c));
    };
    int step = 0;
    int seam = 0;
    int around = 0;
    for (size_t c = 0; c < 2; ++c) {
      step = std::max(step, std::abs(at(0, c) - at(-1, c)));
      seam = std::max({seam, bend(0, c), bend(-1, c)});
      for (int64_t f = 2; f < kSeamWindow; ++f) {
        around = std::max({around, bend(f, c), bend(-f, c)});
      }
    }
    EXPECT_LT(step, kSeamStep);
    EXPECT_LE(seam, std::max(around, kQuietBend));
    std::printf("%s: %zu frames, peak %d, step at the seam %d, bend %d (largest nearby %d)\n",
                path.c_str(), d.frames, d.peak, step, seam, around);
  }
  EXPECT_EQ(tracks, 7);
}

// Every number the tables, the match, the scenes and the menus play, in every layer read.
TEST_F(SoundBanks, EveryNumberTheGamePlaysIsThere) {
  std::set<int> effects = {
      0,  1,                       // an ordinary and a nice shot in flight
      2,                           // a jump
      6,  16,                      // a hit by an ordinary and by a special shot
      7,  8,  10,                  // getting up, falling down, put out
      11, 13, 14,                  // the catcher's grip, the catch, a catch that slides back
      12,                          // the ball bouncing on the floor
      21, 22, 23, 24, 25, 26, 27,  // a catch, by the catcher's skill
      28,                          // a pass in flight
  };
  const PackSources tables = RepoSources();
  const TextTable motions = TextTable::Parse("motions.txt", tables.Text("motions.txt"));
  for (const TableRow& row : motions.Rows()) {
    const int64_t n = motions.Int(row, "sound", 0, 127);
    if (n >= 2) {  // 0 and 1 play nothing
      effects.insert(static_cast<int>(n));
    }
  }
  const TextTable shots = TextTable::Parse("shots.txt", tables.Text("shots.txt"));
  for (const TableRow& row : shots.Rows()) {
    effects.insert(static_cast<int>(shots.Int(row, "sound", 0, 127)));
  }
  for (const int n : effects) {
    for (const char* layer : {"data/wav/se/se/se", "data/wav/se/yse/yse", "data/wav/se/zse/zse"}) {
      EXPECT_TRUE(Has(Name(layer, n))) << Name(layer, n);
    }
  }
  // Cursor, pause, volume tests, versus screen, whistle, win, loss, draw.
  for (const int n : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
    EXPECT_TRUE(Has(Name("data/wav/sse/sse", n))) << n;
  }
  // Title and menus, position select, the five courts.
  for (int n = 0; n <= 6; ++n) {
    EXPECT_TRUE(Has(Name("data/wav/bgm/bgm", n))) << n;
  }
}

// A table that names an effect the effect source does not make is refused at its row.
TEST(SoundBankBuild, TablesMayPlayOnlyEffectsThatAreMade) {
  const SoundSources sounds = ReadSoundSources(RepoSoundFolder(), {});
  PackSources tables = RepoSources();
  EXPECT_NO_THROW(CheckTableSounds(tables, sounds));
  struct Case {
    const char* file;
    std::vector<std::string> key;
  };
  for (const Case& c : {Case{"motions.txt", {"2", "0"}}, Case{"shots.txt", {"4"}}}) {
    PackSources edited = tables;
    const int line = testing::SetCell(edited, c.file, c.key, "sound", "99");
    ASSERT_GT(line, 0);
    try {
      CheckTableSounds(edited, sounds);
      ADD_FAILURE() << c.file << " accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.File(), c.file);
      EXPECT_EQ(e.Line(), line) << e.what();
    }
  }
}

// The game's sound service loads the banks from a data folder: numbered without a gap.
TEST_F(SoundBanks, TheGameLoadsEveryBankWhole) {
  std::map<std::string, int> counts;
  for (const auto& [path, d] : *files_) {
    ++counts[fs::path(path).parent_path().filename().string()];
  }
  const fs::path previous = platform::ProgramFolder();
  platform::SetProgramFolder(Folder());
  qx::TDDSD sound;
  sound.InitializeWithoutDevice();
  qx::TOggDataCtrl service(sound);
  const qx::SoundLoadResult loaded = service.Load(2);
  EXPECT_TRUE(loaded.ok()) << loaded.reason;
  platform::SetProgramFolder(previous);
  EXPECT_EQ(service.Highest(qx::TSoundBankId::kSe), counts["se"] - 1);
  EXPECT_EQ(service.Highest(qx::TSoundBankId::kYse), counts["se"] - 1);
  EXPECT_EQ(service.Highest(qx::TSoundBankId::kZse), counts["se"] - 1);
  EXPECT_EQ(service.Highest(qx::TSoundBankId::kSse), counts["sse"] - 1);
  EXPECT_EQ(service.Highest(qx::TSoundBankId::kBgm), counts["bgm"] - 1);
  EXPECT_EQ(counts["se"], counts["yse"]);
  EXPECT_EQ(counts["se"], counts["zse"]);
}

// Little-endian field of a WAVE header.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) {
    v = (v << 8) | b[at + static_cast<size_t>(i)];
  }
  return v;
}

// Loudest sample and root-mean-square level of the 16-bit samples in [from, to) seconds.
std::pair<int, double> Levels(const std::vector<uint8_t>& wav, double from, double to) {
  constexpr size_t kHeader = 44;
  const size_t first = kHeader + static_cast<size_t>(from * kFramesPerSecond) * 4;
  const size_t last =
      std::min(wav.size(), kHeader + static_cast<size_t>(to * kFramesPerSecond) * 4);
  int peak = 0;
  double sum = 0;
  for (size_t i = first; i + 1 < last; i += 2) {
    const int s = static_cast<int16_t>(Little(wav, i, 2));
    peak = std::max(peak, std::abs(s));
    sum += static_cast<double>(s) * s;
  }
  return {peak, std::sqrt(sum / std::max<size_t>(1, (last - first) / 2))};
}

// qxsim --wav: a match on the repository's pack and banks, mixed by the game's mixer without a
// device: the whistle, then the court's music with the match's effects over it.
TEST_F(SoundBanks, AMatchWithItsSoundIsWrittenToAWaveFile) {
  qx::TSimArgs parsed;
  std::string why;
  ASSERT_TRUE(qx::ParseSimArgs({"--data", "x", "--wav", "out.wav", "--seed", "3"}, parsed, why))
      << why;
  EXPECT_EQ(parsed.Wav, "out.wav");
  EXPECT_FALSE(qx::ParseSimArgs({"--data", "x", "--seed", "3", "--wav"}, parsed, why));

  testing::InstallRepoPack(Folder());
  constexpr int kFrames = 1200;  // 20 seconds of play
  qx::TSimArgs sim;
  sim.DataDir = Folder();
  sim.Seed = 3;
  sim.HaveSeed = true;
  sim.Frames = kFrames;
  ScratchFolder out;
  sim.Wav = out.Path() / "match.wav";
  std::ostringstream text, err;
  ASSERT_EQ(qx::RunSimWithSound(sim, text, err), 0) << err.str();
  EXPECT_NE(text.str().find("frames=1200"), std::string::npos) << text.str();
  const std::vector<uint8_t> b = ReadAll(out.Path() / "match.wav");
  ASSERT_GT(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Little(b, 22, 2), 2u);      // stereo
  EXPECT_EQ(Little(b, 24, 4), 44100u);  // frames a second
  EXPECT_EQ(Little(b, 34, 2), 16u);     // bits
  EXPECT_EQ(Little(b, 40, 4), b.size() - 44);
  // Every frame of the match and three seconds for the result: 735 sound frames each.
  EXPECT_EQ(b.size() - 44, static_cast<size_t>(kFrames + 180) * 735 * 4);
  const auto [whistlePeak, whistleRms] = Levels(b, 0.0, 0.9);
  const auto [playPeak, playRms] = Levels(b, 6.0, 20.0);
  EXPECT_GT(whistleRms, 300.0);
  EXPECT_GT(playRms, 300.0);
  EXPECT_LT(std::max(whistlePeak, playPeak), kFullScale);

  // Without sound banks the run is refused, not played silent.
  ScratchFolder bare_data;
  testing::InstallRepoPack(bare_data.Path());
  sim.DataDir = bare_data.Path();
  sim.Wav = out.Path() / "none.wav";
  std::ostringstream text2, err2;
  EXPECT_EQ(qx::RunSimWithSound(sim, text2, err2), 1);
  EXPECT_NE(err2.str().find("no sound banks"), std::string::npos) << err2.str();
}

// Whole matches mixed at the volumes the data pack ships (its configuration's): the limiter
// keeps every sample below full scale, and the result line is the one qxsim prints without
// sound.
TEST_F(SoundBanks, WholeMatchesAtTheShippedVolumesNeverReachFullScale) {
  testing::InstallRepoPack(Folder());
  ScratchFolder out;
  for (const uint32_t seed : {3u, 7u, 11u}) {
    qx::TSimArgs sim;
    sim.DataDir = Folder();
    sim.Seed = seed;
    sim.HaveSeed = true;
    std::ostringstream plain, plain_err;
    ASSERT_EQ(qx::RunSim(sim, plain, plain_err), 0) << plain_err.str();
    sim.Wav = out.Path() / "match.wav";
    std::ostringstream text, err;
    ASSERT_EQ(qx::RunSimWithSound(sim, text, err), 0) << err.str();
    EXPECT_EQ(text.str().substr(0, text.str().find('\n')),
              plain.str().substr(0, plain.str().find('\n')))
        << "seed " << seed;
    const std::vector<uint8_t> b = ReadAll(sim.Wav);
    ASSERT_GT(b.size(), 44u);
    const auto [peak, rms] = Levels(b, 0.0, 1e9);
    EXPECT_LE(peak, platform::AudioMixer::kLimitLevel) << "seed " << seed;
    EXPECT_GT(rms, 300.0) << "seed " << seed;
  }
}

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

constexpr const char* kSmallEffects =
    "effect se 0 blip\n  sine len 0.05 freq 880 pan -0.5>0.5\n"
    "effect sse 0 beep\n  square len 0.05 freq 440\n";
constexpr const char* kSmallMusic =
    "track bgm 0 loop\ntempo 240\nbars 1\npart a 0\n  o4 l4 c e g e\n";

TEST(SoundBankBuild, RebuildsOnlyWhenASourceChanges) {
  ScratchFolder folder;
  const fs::path src = folder.Path() / "sound";
  const fs::path out = folder.Path() / "out";
  WriteText(src / "effects.txt", kSmallEffects);
  WriteText(src / "music.txt", kSmallMusic);
  WriteText(out / "data/wav/se/se/se007.ogg", "left from an older build");
  const SoundBuildReport first = BuildSoundBanks(ReadSoundSources(src, {}), out, {});
  EXPECT_TRUE(first.rebuilt);
  EXPECT_EQ(first.files, 5u);  // se, yse, zse, sse and bgm 000
  EXPECT_TRUE(fs::exists(out / "data/wav/bgm/bgm000.ogg"));
  EXPECT_FALSE(fs::exists(out / "data/wav/se/se/se007.ogg"));  // would not load past a gap anyway
  EXPECT_FALSE(BuildSoundBanks(ReadSoundSources(src, {}), out, {}).rebuilt);
  WriteText(src / "effects.txt",
            std::string(kSmallEffects) + "effect se 1 blop\n  sine len 0.05\n");
  const SoundBuildReport changed = BuildSoundBanks(ReadSoundSources(src, {}), out, {});
  EXPECT_TRUE(changed.rebuilt);
  EXPECT_TRUE(fs::exists(out / "data/wav/se/zse/zse001.ogg"));
}

// A sound source that is missing, or a folder in its place, is refused by its path.
TEST(SoundBankBuild, AMissingOrUnreadableSourceIsNamed) {
  const struct {
    const char* file;  // the source that cannot be read
    bool folder;       // a folder stands in its place
  } cases[] = {{"effects.txt", false}, {"music.txt", false}, {"music.txt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folder ? " as a folder" : " missing"));
    ScratchFolder folder;
    const fs::path src = folder.Path() / "sound";
    for (const auto& [name, text] :
         {std::pair{"effects.txt", kSmallEffects}, std::pair{"music.txt", kSmallMusic}}) {
      if (std::string_view(name) != c.file) {
        WriteText(src / name, text);
      } else if (c.folder) {
        fs::create_directories(src / name);
      }
    }
    try {
      ReadSoundSources(src, {});
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.File(), (src / c.file).string()) << e.what();
      EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
  }
}

// A source that breaks a rule is refused with its file and line, never rendered half.
TEST(SoundBankBuild, BrokenSourcesAreRefusedWithTheirLine) {
  struct Case {
    std::string effects;
    std::string music;
    std::string file;
    int line;
  };
  const std::string effects = kSmallEffects;
  const Case cases[] = {
      {"effect se 0 a\n  sine len 0.1 freq 0\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a\n  sine len 0.1 wobble 3\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a\n  sine len\n", kSmallMusic, "effects.txt", 2},
      {"  sine len 0.1\n", kSmallMusic, "effects.txt", 1},
      {"effect se 0 a\n  buzz len 0.1\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a\n  sine len 99\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a\n  sine len 1 repeat 200 every 8\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a\n  sine len 1 vibdepth 9000\n", kSmallMusic, "effects.txt", 2},
      {"effect se 0 a level 2\n  sine len 1\n", kSmallMusic, "effects.txt", 1},
      {"effect se 200 a\n  sine len 0.1\n", kSmallMusic, "effects.txt", 1},
      {"effect bgm 0 a\n  sine len 0.1\n", kSmallMusic, "effects.txt", 1},
      {"effect se 0 a\n", kSmallMusic, "effects.txt", 1},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  c4 c4 c4\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  [c4\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  c4]2\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  (ce\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  c3 c4\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  o9 b1\n", "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p drums\n  hit 36 x.z.\n",
       "music.txt", 5},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 200\n  c1\n", "music.txt", 4},
      {kSmallEffects, "tempo 120\n", "music.txt", 1},
      {kSmallEffects, "track bgm 0 a\ntempo 40\nbars 64\npart p 0\n  c1\n", "music.txt", 1},
      {kSmallEffects, "track bgm 0 a\ntempo 120\nbars 1\npart p 0\n  [[[[[c64]64]64]64]64]64\n",
       "music.txt", 4},
      {kSmallEffects, "track bgm 0 a\ntempo 120\n", "music.txt", 1},
      {kSmallEffects, "track sse 0 a\ntempo 120\nbars 1\npart p 0\n  c1\n", "music.txt", 1},
      {effects + "effect se 2 gap\n  sine len 0.1\n", kSmallMusic, "effects.txt", 0},
      {effects + "effect se 0 twice\n  sine len 0.1\n", kSmallMusic, "effects.txt", 5},
      {kSmallEffects,
       std::string(kSmallMusic) + "track bgm 2 gap\ntempo 120\nbars 1\npart p 0\n  c1\n",
       "music.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effects + "|" + c.music);
    ScratchFolder folder;
    WriteText(folder.Path() / "effects.txt", c.effects);
    WriteText(folder.Path() / "music.txt", c.music);
    try {
      ReadSoundSources(folder.Path(), {});
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.File(), c.file) << e.what();
      EXPECT_EQ(e.Line(), c.line) << e.what();
    }
  }
}

}  // namespace
}  // namespace qxdata
