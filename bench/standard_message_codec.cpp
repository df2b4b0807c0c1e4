// The standard message codec on the routine payloads: a frontmost-application reply with a
// Base64 icon of 1 KiB and 256 KiB, encoded and decoded, and a map of 16 and 4096 integer entries
// decoded.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/codec/standard_message_codec.h"
#include "engine/codec/standard_method_codec.h"

namespace {

// The biggest routine payload: a frontmost-application reply with a Base64 icon.
engine::EncodableValue frontmostAppReply(std::size_t iconBytes) {
  return engine::EncodableMap{{"bundle_id", "com.example.editor"},
                              {"name", "Editor"},
                              {"icon", std::string(iconBytes, 'A')}};
}

void BM_EncodeFrontmostApp(benchmark::State& state) {
  const auto value = frontmostAppReply(static_cast<std::size_t>(state.range(0)));
  const auto& codec = engine::StandardMethodCodec::instance();
  for (auto _ : state) benchmark::DoNotOptimize(codec.encodeSuccessEnvelope(value));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeFrontmostApp)->Arg(1 << 10)->Arg(1 << 18);

void BM_DecodeFrontmostApp(benchmark::State& state) {
  const auto& codec = engine::StandardMethodCodec::instance();
  const QByteArray bytes =
      codec.encodeSuccessEnvelope(frontmostAppReply(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(codec.decodeEnvelope(bytes));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeFrontmostApp)->Arg(1 << 10)->Arg(1 << 18);

void BM_DecodeIntMap(benchmark::State& state) {
  engine::EncodableMap map;
  for (int i = 0; i < state.range(0); ++i) map.set(i, i);
  const QByteArray bytes = engine::StandardMessageCodec::instance().encodeMessage(map);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::StandardMessageCodec::instance().decodeMessage(bytes));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeIntMap)->Arg(16)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
