// Byte-pair packing beside zlib (deflate level 6, inflate) on the same bytes
// in the same run:
//   - real match snapshots (61,668 bytes each), taken the way a host takes
//     them for a resynchronisation from computer-against-computer matches on
//     the data pack, at several frames of several seeds. The match reads its
//     game data from the folder named by QX_DATA_DIR (the folder that holds
//     data/, as qxsim's --data);
//   - a 1 MB buffer of mixed records, text and noise.
// Throughput counts the unpacked bytes; "ratio" is packed / unpacked. The
// DecodeVsInflate figures time both decoders alternately on every snapshot
// and report "speed_vs_zlib": how many times faster the byte-pair decoder is.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/bpe.h"
#include "match/headless_match.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using BenchClock = std::chrono::steady_clock;

constexpr int kFrames[] = {60, 1200, 6000};
constexpr int kMatchesPerFrame = 3;      // snapshots taken at each of kFrames
constexpr std::uint32_t kFirstSeed = 1;  // seeds are tried from here on
constexpr std::uint32_t kSeedsToTry = 64;

// The unpacked snapshots, or empty (with `why`) when the data pack is missing.
const std::vector<Bytes>& RealSnapshots(std::string& why) {
  static std::string error;
  static const std::vector<Bytes> snapshots = [] {
    std::vector<Bytes> out;
    const char* dir = std::getenv("QX_DATA_DIR");
    if (dir == nullptr) {
      error = "set QX_DATA_DIR to the folder that holds data/";
      return out;
    }
    qx::THeadlessMatch m;
    if (const qx::THeadlessLoad loaded = m.Load(dir); !loaded.ok()) {
      error = loaded.reason;
      return out;
    }
    m.Block->WriteDumps = false;
    // Each frame's snapshots come from matches that last that long: a match
    // that ends sooner is passed over for the next seed.
    for (const int frame : kFrames) {
      std::uint32_t seed = kFirstSeed;
      for (int taken = 0; taken < kMatchesPerFrame && seed < kFirstSeed + kSeedsToTry; ++seed) {
        m.Start({seed, -1, -1, 2, -1});
        bool over = false;
        while (m.Frame() < frame && !over) {
          over = m.Step();
        }
        if (m.Frame() < frame) {
          continue;
        }
        // What a host packs: the snapshot without rosters.
        m.Block->SnapshotSave(true, m.Frame());
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&m.Block->Snapshot);
        out.emplace_back(raw, raw + sizeof(m.Block->Snapshot));
        ++taken;
      }
    }
    return out;
  }();
  why = error;
  return snapshots;
}

Bytes Mixed1MB() {
  Bytes out;
  out.reserve(1 << 20);
  std::mt19937 gen(77);
  // Records of 256 bytes: small coordinates and counters, long zero tails.
  Bytes records(4096, 0);
  for (std::size_t base = 0; base < records.size(); base += 256) {
    for (std::size_t i = 0; i < 48; i += 4) {
      const std::uint32_t v = gen() % 51200;
      records[base + i] = static_cast<std::uint8_t>(v);
      records[base + i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    for (std::size_t i = 48; i < 96; ++i) {
      records[base + i] = static_cast<std::uint8_t>(gen() % 8);
    }
  }
  while (out.size() < (1u << 20)) {
    switch (gen() % 3) {
      case 0:
        out.insert(out.end(), records.begin(), records.end());
        break;
      case 1: {
        const std::string line = "team " + std::to_string(gen() % 24) + " member " +
                                 std::to_string(gen() % 7) + " catches the ball\r\n";
        for (int i = 0; i < 40; ++i) {
          out.insert(out.end(), line.begin(), line.end());
        }
        break;
      }
      default:
        for (int i = 0; i < 1024; ++i) {
          out.push_back(static_cast<std::uint8_t>(gen()));
        }
    }
  }
  out.resize(1 << 20);
  return out;
}

// Argument 0: the real snapshots; 1: the 1 MB buffer.
const std::vector<Bytes>* Inputs(benchmark::State& state) {
  if (state.range(0) == 0) {
    std::string why;
    const std::vector<Bytes>& snapshots = RealSnapshots(why);
    if (snapshots.empty()) {
      state.SkipWithError(why.c_str());
      return nullptr;
    }
    return &snapshots;
  }
  static const std::vector<Bytes> mixed{Mixed1MB()};
  return &mixed;
}

Bytes Deflate(const Bytes& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
  out.resize(size);
  return out;
}

// Unpackers give the unpacked size, or 0 when refused; `out` receives the
// bytes only where the reference needs them checked once.
using Packer = Bytes (*)(const Bytes&);
using Unpacker = std::size_t (*)(const Bytes& packed, std::size_t size, Bytes* out);

Bytes BpePack(const Bytes& in) {
  return qx::BpeCompress(in);
}

// The way the game expands a snapshot: no hint, the snapshot's size as the limit.
std::size_t BpeUnpack(const Bytes& packed, std::size_t size, Bytes* out) {
  qx::BpeResult result = qx::BpeExpand(packed, 0, size);
  benchmark::DoNotOptimize(result.bytes.data());
  if (!result.ok()) {
    return 0;
  }
  if (out != nullptr) {
    *out = std::move(result.bytes);
    return out->size();
  }
  return result.bytes.size();
}

// A fresh buffer per input, as the byte-pair decoder returns one.
std::size_t ZlibUnpack(const Bytes& packed, std::size_t size, Bytes* out) {
  Bytes bytes(size);
  uLongf got = static_cast<uLongf>(size);
  if (uncompress(bytes.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) {
    return 0;
  }
  benchmark::DoNotOptimize(bytes.data());
  if (out != nullptr) {
    *out = std::move(bytes);
  }
  return got;
}

void SetCounters(benchmark::State& state, const std::vector<Bytes>& inputs, std::size_t packed) {
  std::size_t total = 0;
  for (const Bytes& b : inputs) {
    total += b.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(total);
  state.counters["inputs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * inputs.size()), benchmark::Counter::kIsRate);
}

void PackBench(benchmark::State& state, Packer pack) {
  const std::vector<Bytes>* inputs = Inputs(state);
  if (inputs == nullptr) {
    return;
  }
  std::size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const Bytes& in : *inputs) {
      const Bytes out = pack(in);
      packed += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetCounters(state, *inputs, packed);
}

// Packs every input and checks once that it unpacks to itself.
bool PackAll(benchmark::State& state, const std::vector<Bytes>& inputs, Packer pack,
             Unpacker unpack, std::vector<Bytes>& packed) {
  for (const Bytes& in : inputs) {
    packed.push_back(pack(in));
    Bytes back;
    if (unpack(packed.back(), in.size(), &back) != in.size() || back != in) {
      state.SkipWithError("round trip failed");
      return false;
    }
  }
  return true;
}

void UnpackBench(benchmark::State& state, Packer pack, Unpacker unpack) {
  const std::vector<Bytes>* inputs = Inputs(state);
  std::vector<Bytes> packed;
  if (inputs == nullptr || !PackAll(state, *inputs, pack, unpack, packed)) {
    return;
  }
  std::size_t packed_size = 0;
  for (const Bytes& p : packed) {
    packed_size += p.size();
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < packed.size(); ++i) {
      if (unpack(packed[i], (*inputs)[i].size(), nullptr) != (*inputs)[i].size()) {
        state.SkipWithError("unpack failed");
        return;
      }
    }
  }
  SetCounters(state, *inputs, packed_size);
}

void BM_BpeEncode(benchmark::State& state) {
  PackBench(state, BpePack);
}

void BM_ZlibDeflate6(benchmark::State& state) {
  PackBench(state, Deflate);
}

void BM_BpeDecode(benchmark::State& state) {
  UnpackBench(state, BpePack, BpeUnpack);
}

void BM_ZlibInflate(benchmark::State& state) {
  UnpackBench(state, Deflate, ZlibUnpack);
}

// Both decoders on every input, alternately, so that the machine's load falls
// on both alike; speed_vs_zlib = inflate time / byte-pair decode time.
void BM_DecodeVsInflate(benchmark::State& state) {
  const std::vector<Bytes>* inputs = Inputs(state);
  std::vector<Bytes> bpe;
  std::vector<Bytes> zlib;
  if (inputs == nullptr || !PackAll(state, *inputs, BpePack, BpeUnpack, bpe) ||
      !PackAll(state, *inputs, Deflate, ZlibUnpack, zlib)) {
    return;
  }
  constexpr int kRounds = 20;
  BenchClock::duration bpe_time{};
  BenchClock::duration zlib_time{};
  // Times kRounds unpacks of one input.
  const auto timed = [&state](Unpacker unpack, const Bytes& packed, std::size_t size) {
    const auto start = BenchClock::now();
    for (int r = 0; r < kRounds; ++r) {
      if (unpack(packed, size, nullptr) != size) {
        state.SkipWithError("unpack failed");
      }
    }
    return BenchClock::now() - start;
  };
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      const std::size_t size = (*inputs)[i].size();
      bpe_time += timed(BpeUnpack, bpe[i], size);
      zlib_time += timed(ZlibUnpack, zlib[i], size);
    }
  }
  const double runs = static_cast<double>(state.iterations() * inputs->size() * kRounds);
  state.counters["bpe_us"] = std::chrono::duration<double, std::micro>(bpe_time).count() / runs;
  state.counters["zlib_us"] = std::chrono::duration<double, std::micro>(zlib_time).count() / runs;
  state.counters["speed_vs_zlib"] = std::chrono::duration<double>(zlib_time).count() /
                                    std::chrono::duration<double>(bpe_time).count();
}

BENCHMARK(BM_BpeEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BpeDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeVsInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
