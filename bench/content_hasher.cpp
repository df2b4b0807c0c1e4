#include "corvane/core/utils/content_hasher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using corvane::ContentHasher;
using corvane::ContentPart;

// Prose-like text with blanks, line breaks and some non-ASCII characters, so
// normalisation does real work.
std::string sampleText(std::size_t size) {
  static const std::string kLine =
      "The quick  brown fox\tjumps over the lazy dog \u2014 caf\u00E9.\r\n";
  std::string text;
  text.reserve(size + kLine.size());
  while (text.size() < size) text += kLine;
  text.resize(size);
  return text;
}

void hashText(benchmark::State& state) {
  const std::string text = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContentHasher::hashOfParts({"text", text, std::nullopt}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(hashText)->Arg(1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);

void hashImage(benchmark::State& state) {
  std::vector<std::uint8_t> image(static_cast<std::size_t>(state.range(0)));
  std::uint32_t x = 2463534242u;
  for (auto& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ContentHasher::hashOfParts({"image", std::nullopt, std::nullopt, image}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(hashImage)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
