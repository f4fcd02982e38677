#include "qxsim/sim_args.h"

#include <charconv>

namespace qx {

namespace {

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
    return false;
  }
  out = v;
  return true;
}

}  // namespace

bool ParseSimArgs(const std::vector<std::string>& Args, TSimArgs& Out, std::string& Why) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= Args.size()) {
        Why = a + " needs a value";
        return false;
      }
      v = Args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--data") {
      if (!value(v))
        return false;
      Out.DataDir = v;
    } else if (a == "--seed") {
      if (!value(v) || !ParseInt(v, 0, 0xFFFFFFFFll, n)) {
        Why = Why.empty() ? "--seed takes a number 0..4294967295" : Why;
        return false;
      }
      Out.Seed = static_cast<uint32_t>(n);
      Out.HaveSeed = true;
    } else if (a == "--teams") {
      if (!value(v))
        return false;
      const size_t comma = v.find(',');
      int64_t x = 0;
      int64_t y = 0;
      if (comma == std::string::npos || !ParseInt(v.substr(0, comma), 0, 23, x) ||
          !ParseInt(v.substr(comma + 1), 0, 23, y)) {
        Why = "--teams takes A,B with team numbers 0..23";
        return false;
      }
      Out.TeamA = static_cast<int32_t>(x);
      Out.TeamB = static_cast<int32_t>(y);
    } else if (a == "--level") {
      if (!value(v) || !ParseInt(v, 0, 4, n)) {
        Why = Why.empty() ? "--level takes 0..4" : Why;
        return false;
      }
      Out.Level = static_cast<int32_t>(n);
    } else if (a == "--frames" || a == "--hash-every" || a == "--restore-at") {
      const int64_t lo = a == "--restore-at" ? 0 : 1;
      if (!value(v) || !ParseInt(v, lo, 0x7FFFFFFF, n)) {
        Why = Why.empty() ? a + " takes a positive number" : Why;
        return false;
      }
      (a == "--frames" ? Out.Frames : (a == "--hash-every" ? Out.HashEvery : Out.RestoreAt)) = n;
    } else if (a == "--dump-dir") {
      if (!value(v))
        return false;
      Out.DumpDir = v;
    } else if (a == "--wav") {
      if (!value(v))
        return false;
      Out.Wav = v;
    } else if (a == "--png-every") {
      if (!value(v) || !ParseInt(v, 1, 0x7FFFFFFF, n) || i + 1 >= Args.size()) {
        Why = "--png-every takes K and an output folder";
        return false;
      }
      Out.PngEvery = n;
      Out.PngOut = Args[++i];
    } else {
      Why = "unknown argument " + a;
      return false;
    }
  }
  if (Out.DataDir.empty() || !Out.HaveSeed) {
    Why =
        "usage: qxsim --data DIR --seed N [--teams A,B] [--level L] [--frames N] "
        "[--hash-every K] [--restore-at F [--dump-dir DIR]] [--png-every K OUT] [--wav FILE]";
    return false;
  }
  return true;
}

}  // namespace qx
