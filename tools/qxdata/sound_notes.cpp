// Reading the music source: headers, parts, the note language and drum rows.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "data_error.h"
#include "sound_music.h"

namespace qxdata {

namespace {

// General MIDI plays percussion on channel 9 (counting from 0); melodic parts skip it.
constexpr int kDrumChannel = 9;
constexpr int kMaxChannels = 16;
constexpr int kSixteenth = kTicksPerBeat / 4;
constexpr int kMaxBars = 64;
constexpr int kMinTempo = 40;
constexpr int kMaxTempo = 400;
constexpr double kMaxSeconds = 120;      // longest piece
// This bound is checked before each repeat is written out, so nested counts cannot blow the text
// up.
constexpr size_t kMaxWritten = 1 << 20;  // characters of notes once the repeats are written out
constexpr int kAccent = 115;
constexpr int kNormalHit = 85;
constexpr int kDefaultVelocity = 100;
constexpr int kDefaultGate = 90;  // percent of a note's length that sounds
constexpr int kMaxRepeats = 64;

// Reads notes of one part into tick-stamped events, starting at tick 0.
class NoteReader {
 public:
  // Only a reference to file is kept, so the caller's string must outlive the reader.
  NoteReader(const std::string& file, int line, uint8_t channel)
      : file_(file), line_(line), channel_(channel) {}

  // Repeats are expanded first, then Token consumes the text; each call returns the index after
  // what it read.
  void Read(std::string_view text) {
    const std::string t = Expand(std::string(text));
    for (size_t i = 0; i < t.size();) {
      i = Token(t, i);
    }
  }
  int64_t Length() const { return tick_; }
  std::vector<NoteEvent>& Events() { return events_; }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw DataError(file_, line_, why); }

  // Writes [..]N repeats out in full, innermost first.
  std::string Expand(std::string t) const {
    // The first ']' pairs with the nearest '[' before it, which is the innermost repeat; "[a
    // [b]2]3" expands "[b]2" first.
    for (size_t close; (close = t.find(']')) != std::string::npos;) {
      const size_t open = t.rfind('[', close);
      if (open == std::string::npos) {
        Fail("a ] without its [");
      }
      size_t end = close + 1;
      int n = 0;
      while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) {
        n = n * 10 + (t[end++] - '0');
        // Capping at 65 keeps a long digit run from overflowing and still fails the range check.
        n = std::min(n, kMaxRepeats + 1);
      }
      if (n < 1 || n > kMaxRepeats) {
        Fail("a repeat [..] needs a count of 1 to 64 after it");
      }
      const size_t inner = close - open - 1;
      if (inner * static_cast<size_t>(n) + t.size() > kMaxWritten) {
        Fail("the repeats write out to more notes than a piece can hold");
      }
      std::string body;
      for (int k = 0; k < n; ++k) {
        body += t.substr(open + 1, inner);
      }
      // Blanks, which Token skips, pad the copy so it cannot run into the characters on either
      // side.
      t = t.substr(0, open) + " " + body + " " + t.substr(end);
    }
    if (t.find('[') != std::string::npos) {
      Fail("a [ without its ]");
    }
    return t;
  }

  // Without a digit, the fallback is returned and i stays put; the value is capped at 1000 so it
  // cannot overflow.
  int Number(const std::string& t, size_t& i, int fallback) const {
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) {
      return fallback;
    }
    int n = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      n = std::min(n * 10 + (t[i++] - '0'), 1000);
    }
    return n;
  }

  int64_t Duration(const std::string& t, size_t& i) const {
    const int len = Number(t, i, length_);
    // A whole note is 1920 ticks and len must divide it: 8 gives 240 ticks, and a dot adds half,
    // so "8." gives 360.
    if (len < 1 || len > 64 || (4 * kTicksPerBeat) % len != 0) {
      Fail("note length " + std::to_string(len) + " is not 1, 2, 4, 8, 16, 32 or 64");
    }
    int64_t d = 4 * kTicksPerBeat / len;
    if (i < t.size() && t[i] == '.') {
      d += d / 2;
      ++i;
    }
    return d;
  }

  int Key(const std::string& t, size_t& i) const {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
    // Key is 12 × (octave + 1) plus the letter's semitone, so c at octave 4 is 60 and a is 69;
    // each '+' or '#' adds one and each '-' subtracts one.
    int key = 12 * (octave_ + 1) + kSemitone[t[i++] - 'a'];
    for (; i < t.size() && (t[i] == '+' || t[i] == '#' || t[i] == '-'); ++i) {
      key += t[i] == '-' ? -1 : 1;
    }
    if (key < 0 || key > 127) {
      Fail("a note outside the keyboard");
    }
    return key;
  }

  void Sound(const std::vector<int>& keys, int64_t d) {
    // The note sounds for gate_ percent of its length, at least one tick: a quarter (480) at q90
    // sounds 432 ticks, and since gate_ is at most 100, the note-off never falls after the next
    // note.
    const int64_t gate = std::max<int64_t>(1, d * gate_ / 100);
    for (const int k : keys) {
      events_.push_back(
          {tick_, channel_, static_cast<uint8_t>(k), static_cast<uint8_t>(velocity_)});
      events_.push_back({tick_ + gate, channel_, static_cast<uint8_t>(k), 0});
    }
    tick_ += d;
  }

  size_t Token(const std::string& t, size_t i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
    // Blanks and '|' bar marks take no time and are skipped one character at a time.
    if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
      return i + 1;
    }
    ++i;
    if (c >= 'a' && c <= 'g') {
      // The index steps back so Key reads the note letter itself.
      --i;
      const int key = Key(t, i);
      Sound({key}, Duration(t, i));
    } else if (c == '(') {
      std::vector<int> keys;
      // Chord notes take no length of their own; octave steps inside a chord stay in effect after
      // it.
      while (i < t.size() && t[i] != ')') {
        if (t[i] >= 'a' && t[i] <= 'g') {
          keys.push_back(Key(t, i));
        } else if (t[i] == '>' || t[i] == '<') {
          octave_ += t[i++] == '>' ? 1 : -1;
        } else {
          Fail("a chord ( ) holds only notes and octave steps");
        }
      }
      if (i >= t.size() || keys.empty()) {
        Fail("a chord needs notes and its )");
      }
      ++i;
      Sound(keys, Duration(t, i));
    } else if (c == 'r') {
      tick_ += Duration(t, i);
    } else if (c == 'o') {
      // 'o' is clamped to 0..9, but '>' and '<' are not; Key rejects any note that lands off the
      // keyboard.
      octave_ = std::clamp(Number(t, i, octave_), 0, 9);
    } else if (c == '>' || c == '<') {
      octave_ += c == '>' ? 1 : -1;
    } else if (c == 'l') {
      // The default length is not checked here; Duration checks it when a note or rest uses it.
      length_ = Number(t, i, length_);
    } else if (c == 'v') {
      velocity_ = std::clamp(Number(t, i, velocity_), 1, 127);
    } else if (c == 'q') {
      gate_ = std::clamp(Number(t, i, gate_), 1, 100);
    } else {
      Fail(std::string("\"") + c + "\" is not part of the note language");
    }
    return i;
  }

  const std::string& file_;
  int line_;
  uint8_t channel_;
  std::vector<NoteEvent> events_;
  int64_t tick_ = 0;
  int octave_ = 4;
  int length_ = 4;
  int velocity_ = kDefaultVelocity;
  int gate_ = kDefaultGate;
};

// A stretch of one part that repeats on its own to fill the piece: the part's notes, or one
// drum row.
struct Phrase {
  int line = 0;
  std::vector<NoteEvent> events;
  int64_t length = 0;
};

// One drum row: "hit KEY PATTERN..." with x (accent), o (hit), . or - (rest).
Phrase ReadHits(const std::string& file, const SoundLine& l, uint8_t channel) {
  if (l.words.size() < 3) {
    throw DataError(file, l.line, "hit takes a key and a pattern");
  }
  const int key = static_cast<int>(ParseSoundNumber(file, l.line, "drum key", l.words[1], 0, 127));
  Phrase row{l.line, {}, 0};
  for (size_t w = 2; w < l.words.size(); ++w) {
    for (const char c : l.words[w]) {
      if (c == 'x' || c == 'o') {
        const uint8_t vel = c == 'x' ? kAccent : kNormalHit;
        row.events.push_back({row.length, channel, static_cast<uint8_t>(key), vel});
        row.events.push_back({row.length + kSixteenth / 2, channel, static_cast<uint8_t>(key), 0});
      } else if (c != '.' && c != '-' && c != '|') {
        throw DataError(file, l.line, std::string("\"") + c + "\" is not x, o or . in a drum row");
      }
      row.length += c == '|' ? 0 : kSixteenth;
    }
  }
  return row;
}

struct PartText {
  PartSetup setup;
  int line = 0;
  std::string notes;
  std::vector<Phrase> rows;  // drum rows
};

PartSetup ParsePart(const std::string& file, const SoundLine& l, int index) {
  // "part", the name and the program make three words, and each key-value pair adds two, so the
  // count must be odd.
  if (l.words.size() < 3 || l.words.size() % 2 != 1) {
    throw DataError(file, l.line,
                    "part takes a name, a program or \"drums\", then key-value pairs");
  }
  PartSetup p;
  p.name = l.words[1];
  const bool drums = l.words[2] == "drums";
  p.program =
      drums ? -1 : static_cast<int>(ParseSoundNumber(file, l.line, "program", l.words[2], 0, 127));
  // The index counts every part, drums included, and melodic parts skip channel 9: lead, drums,
  // bass get channels 0, 9 and 2. All drum parts share channel 9.
  const int melodic = index >= kDrumChannel ? index + 1 : index;
  if (!drums && melodic >= kMaxChannels) {
    throw DataError(file, l.line, "too many parts");
  }
  p.channel = static_cast<uint8_t>(drums ? kDrumChannel : melodic);
  for (size_t i = 3; i < l.words.size(); i += 2) {
    const int v =
        static_cast<int>(ParseSoundNumber(file, l.line, l.words[i], l.words[i + 1], 0, 127));
    if (l.words[i] == "volume") {
      p.volume = v;
    } else if (l.words[i] == "pan") {
      p.pan = v;
    } else {
      throw DataError(file, l.line, "unknown part key \"" + l.words[i] + "\"");
    }
  }
  return p;
}

// Repeats each part to the track's length and merges the events in play order.
void FinishTune(const std::string& file, TuneDef& tune, std::vector<PartText>& parts) {
  if (tune.bars < 1 || parts.empty()) {
    throw DataError(file, tune.slot.line, tune.slot.name + " needs bars and at least one part");
  }
  // Length in seconds is bars × 4 × 60 / tempo; 64 bars at 120 is 128 seconds and fails.
  if (tune.bars * 4 * 60.0 / tune.tempo > kMaxSeconds) {
    throw DataError(file, tune.slot.line, tune.slot.name + " is longer than two minutes");
  }
  const int64_t total = tune.Ticks();
  for (PartText& p : parts) {
    NoteReader reader(file, p.line, p.setup.channel);
    reader.Read(p.notes);
    std::vector<Phrase> phrases = std::move(p.rows);
    // A part made only of drum rows reads no notes and so adds no phrase of its own.
    if (reader.Length() > 0) {
      phrases.push_back({p.line, std::move(reader.Events()), reader.Length()});
    }
    if (phrases.empty()) {
      throw DataError(file, p.line, "part " + p.setup.name + " plays nothing");
    }
    for (const Phrase& ph : phrases) {
      // Each phrase must divide the piece: 8 bars are 15,360 ticks, so a 1,920-tick drum row
      // repeats 8 times.
      if (ph.length > total || total % ph.length != 0) {
        throw DataError(file, ph.line,
                        "part " + p.setup.name + " runs " + std::to_string(ph.length) +
                            " ticks, which do not fill " + std::to_string(total) + " evenly");
      }
      for (int64_t at = 0; at < total; at += ph.length) {
        for (NoteEvent e : ph.events) {
          // A note-off that runs past the piece's end is moved to its last tick.
          e.tick = std::min(e.tick + at, total);
          tune.events.push_back(e);
        }
      }
    }
    tune.parts.push_back(p.setup);
  }
  std::stable_sort(
      tune.events.begin(), tune.events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        // At the same tick, note-offs come first, so a key that ends and restarts at that tick
        // sounds again.
        return a.tick != b.tick ? a.tick < b.tick : (a.velocity == 0) > (b.velocity == 0);
      });
}

}  // namespace

// At 8 bars and tempo 120, that is 16 seconds, or 705,600 frames; a loop rounds this up to 2,757
// blocks of 256, which is 705,792 frames.
size_t TuneDef::Frames() const {
  const double seconds = bars * 4 * 60.0 / tempo;
  const size_t frames = static_cast<size_t>(std::ceil(seconds * kSoundRate));
  if (!loops) {
    return frames;
  }
  const size_t blocks = (std::max(frames, kMinLoopFrames) + kLoopGrain - 1) / kLoopGrain;
  return blocks * kLoopGrain;
}

std::vector<TuneDef> ParseTunes(const std::string& file, std::string_view text) {
  std::vector<TuneDef> tunes;
  std::vector<PartText> parts;
  // The gathered parts belong to the latest header; this runs at each new header and once at the
  // end.
  const auto finish = [&] {
    if (!tunes.empty()) {
      FinishTune(file, tunes.back(), parts);
    }
    parts.clear();
  };
  for (const SoundLine& l : SplitSoundLines(text)) {
    const std::string& w = l.words[0];
    // A track goes to bgm and loops; a tune goes to sse and plays once.
    if (w == "track" || w == "tune") {
      finish();
      TuneDef t;
      t.slot = ParseSoundSlot(file, l,
                              w == "track" ? std::vector<std::string_view>{"bgm"}
                                           : std::vector<std::string_view>{"sse"});
      t.loops = w == "track";
      tunes.push_back(std::move(t));
    } else if (tunes.empty()) {
      throw DataError(file, l.line, "\"" + w + "\" before the first track or tune");
    } else if ((w == "tempo" || w == "bars") && l.words.size() == 2) {
      // Bars are read as a decimal and truncated, so "2.5" becomes 2; tempo must lie between 40
      // and 400.
      const double v = ParseSoundNumber(file, l.line, w, l.words[1], w == "tempo" ? kMinTempo : 1,
                                        w == "tempo" ? kMaxTempo : kMaxBars);
      if (w == "tempo") {
        tunes.back().tempo = v;
      } else {
        tunes.back().bars = static_cast<int>(v);
      }
    } else if (w == "part") {
      parts.push_back({ParsePart(file, l, static_cast<int>(parts.size())), l.line, {}, {}});
    } else if (parts.empty()) {
      throw DataError(file, l.line, "notes before the first part");
    } else if (w == "hit") {
      parts.back().rows.push_back(ReadHits(file, l, parts.back().setup.channel));
    } else {
      // Any other line is note text added to the current part, so a part's notes may span several
      // lines.
      for (const std::string& word : l.words) {
        parts.back().notes += word + " ";
      }
    }
  }
  finish();
  return tunes;
}

}  // namespace qxdata
