/*
 * Reads qxsim's command line into TSimArgs. Each flag is matched in turn, flags with values
 * consume the following argument or arguments, and numbers pass through ParseInt with a range for
 * each flag. A bad flag stops parsing with its reason in why; --help stops at once, and otherwise
 * --data and --seed are required at the end.
 */
#include "qxsim/sim_args.h"

#include <charconv>

#include "data/scene_data.h"

namespace qx {

namespace {

// The whole string must be a decimal number in lo..hi; a '+', blanks or trailing text fail, and
// out keeps its old value on failure.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
    return false;
  }
  out = v;
  return true;
}

// "A,B" with both numbers in 0..hi; the outputs change only when both are good.
bool ParsePair(const std::string& s, int64_t hi, int32_t& first, int32_t& second) {
  const size_t comma = s.find(',');
  int64_t a = 0;
  int64_t b = 0;
  if (comma == std::string::npos || !ParseInt(s.substr(0, comma), 0, hi, a) ||
      !ParseInt(s.substr(comma + 1), 0, hi, b)) {
    return false;
  }
  first = static_cast<int32_t>(a);
  second = static_cast<int32_t>(b);
  return true;
}

// Highest team number accepted by --teams.
constexpr int64_t kLastTeam = 23;
constexpr int64_t kFullVolume = 100;

}  // namespace

std::string SimUsage() {
  return "usage: qxsim --data DIR --seed N [--teams A,B] [--level L] [--frames N] "
         "[--hash-every K] [--restore-at F [--dump-dir DIR]] [--png-every K OUT] "
         "[--wav FILE [--volume MUSIC,EFFECTS]]";
}

bool ParseSimArgs(const std::vector<std::string>& args, TSimArgs& out, std::string& why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      // Advances i past the value so the loop does not read it again as a flag.
      if (i + 1 >= args.size()) {
        why = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    // Returns before the required-argument check, so --help alone succeeds and later arguments are
    // not read.
    if (a == "--help" || a == "-h") {
      out.Help = true;
      return true;
    }
    if (a == "--data") {
      if (!value(v))
        return false;
      out.DataDir = v;
    } else if (a == "--seed") {
      if (!value(v) || !ParseInt(v, 0, 0xFFFFFFFFll, n)) {
        // Keeps the lambda's "needs a value" reason when the value itself was missing.
        why = why.empty() ? "--seed takes a number 0..4294967295" : why;
        return false;
      }
      out.Seed = static_cast<uint32_t>(n);
      out.HaveSeed = true;
    } else if (a == "--teams") {
      if (!value(v) || !ParsePair(v, kLastTeam, out.TeamA, out.TeamB)) {
        why = "--teams takes A,B with team numbers 0..23";
        return false;
      }
    } else if (a == "--level") {
      if (!value(v) || !ParseInt(v, kLevelVeryEasy, kLevelVeryHard, n)) {
        why = why.empty() ? "--level takes 0..4" : why;
        return false;
      }
      out.Level = static_cast<int32_t>(n);
    } else if (a == "--frames" || a == "--hash-every" || a == "--restore-at") {
      // --restore-at may be 0, while --frames and --hash-every need at least 1.
      const int64_t lo = a == "--restore-at" ? 0 : 1;
      if (!value(v) || !ParseInt(v, lo, 0x7FFFFFFF, n)) {
        why = why.empty() ? a + " takes a positive number" : why;
        return false;
      }
      (a == "--frames" ? out.Frames : (a == "--hash-every" ? out.HashEvery : out.RestoreAt)) = n;
    } else if (a == "--dump-dir") {
      if (!value(v))
        return false;
      out.DumpDir = v;
    } else if (a == "--volume") {
      if (!value(v) || !ParsePair(v, kFullVolume, out.MusicVolume, out.EffectVolume)) {
        why = "--volume takes MUSIC,EFFECTS in percent 0..100";
        return false;
      }
    } else if (a == "--wav") {
      if (!value(v))
        return false;
      out.Wav = v;
    } else if (a == "--png-every") {
      // Takes two words, K and then the output folder; the folder is not checked here.
      if (!value(v) || !ParseInt(v, 1, 0x7FFFFFFF, n) || i + 1 >= args.size()) {
        why = "--png-every takes K and an output folder";
        return false;
      }
      out.PngEvery = n;
      out.PngOut = args[++i];
    } else {
      why = "unknown argument " + a;
      return false;
    }
  }
  // Checked after the loop so flags may come in any order; the usage text serves as the reason.
  if (out.DataDir.empty() || !out.HaveSeed) {
    why = SimUsage();
    return false;
  }
  return true;
}

}  // namespace qx
