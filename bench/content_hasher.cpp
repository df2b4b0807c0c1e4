// The content hash of a 1 KiB and a 1 MiB text and of a 1 MiB image, beside OpenSSL's plain
// SHA-256 of the same bytes (the counters give both rates and their ratio), and the
// normalisation of a 1 MiB text alone.
#include "corvane/core/utils/content_hasher.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>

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

// SHA-256 alone over the same bytes, in MB/s: the yardstick the hasher is
// measured against on this machine.
double sha256MBps(const void* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  int rounds = 0;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::duration<double>::zero();
  while (elapsed.count() < 0.2 || rounds < 3) {
    EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
    ++rounds;
    elapsed = std::chrono::steady_clock::now() - start;
  }
  return double(size) * rounds / elapsed.count() / 1e6;
}

// Prints the hasher's throughput beside SHA-256's and their ratio.
void compareWithSha256(benchmark::State& state, const void* data, std::size_t size) {
  const double sha = sha256MBps(data, size);
  state.counters["sha256_MBps"] = sha;
  state.counters["hasher_MBps"] =
      benchmark::Counter(double(size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["x_sha256"] =
      benchmark::Counter(double(size) / 1e6 / sha, benchmark::Counter::kIsIterationInvariantRate);
}

void hashText(benchmark::State& state) {
  const std::string text = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ContentHasher::hashOfParts({"text", ContentPart::viewOf(text), std::nullopt}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  compareWithSha256(state, text.data(), text.size());
}
BENCHMARK(hashText)->Arg(1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Normalisation alone, for comparison.
void normalizeText(benchmark::State& state) {
  const std::string text = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ContentHasher::normalizeString(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(normalizeText)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
    benchmark::DoNotOptimize(ContentHasher::hashOfParts(
        {"image", std::nullopt, std::nullopt, ContentPart::viewOf(image)}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  compareWithSha256(state, image.data(), image.size());
}
BENCHMARK(hashImage)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
