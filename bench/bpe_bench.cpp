// Byte-pair packing throughput beside zlib (deflate level 6) on the same
// bytes: a buffer shaped like a match snapshot (61,668 bytes, mostly zero with
// small numbers) and a 1 MB buffer of mixed records, text and noise.
// Throughput counts the unpacked bytes; "ratio" is packed / unpacked.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/bpe.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SnapshotLike() {
  Bytes out(61668, 0);
  std::mt19937 gen(2501);
  // Records of 256 and 460 bytes: positions in 1/100 pixel, small counters,
  // flags, long zero tails.
  for (std::size_t base = 0; base + 256 <= out.size(); base += 256) {
    for (std::size_t i = 0; i < 48; i += 4) {
      const std::uint32_t v = gen() % 51200;
      out[base + i] = static_cast<std::uint8_t>(v);
      out[base + i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    for (std::size_t i = 48; i < 96; ++i) {
      out[base + i] = static_cast<std::uint8_t>(gen() % 8);
    }
  }
  return out;
}

Bytes Mixed1MB() {
  Bytes out;
  out.reserve(1 << 20);
  std::mt19937 gen(77);
  const Bytes snapshot = SnapshotLike();
  while (out.size() < (1u << 20)) {
    switch (gen() % 3) {
      case 0:
        out.insert(out.end(), snapshot.begin(), snapshot.begin() + 4096);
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

const Bytes& Input(int which) {
  static const Bytes snapshot = SnapshotLike();
  static const Bytes mixed = Mixed1MB();
  return which == 0 ? snapshot : mixed;
}

Bytes Deflate(const Bytes& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
  out.resize(size);
  return out;
}

void BM_BpeEncode(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  std::size_t packed = 0;
  for (auto _ : state) {
    const Bytes out = qx::BpeCompress(in);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(in.size());
}

void BM_BpeDecode(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  const Bytes packed = qx::BpeCompress(in);
  for (auto _ : state) {
    const qx::BpeResult out = qx::BpeExpand(packed, in.size(), in.size());
    if (!out.ok() || out.bytes != in) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_ZlibDeflate6(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  std::size_t packed = 0;
  for (auto _ : state) {
    const Bytes out = Deflate(in);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(in.size());
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  const Bytes packed = Deflate(in);
  Bytes out(in.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != in.size()) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// Argument 0: the 61,668-byte snapshot-like buffer; 1: the 1 MB buffer.
BENCHMARK(BM_BpeEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BpeDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
