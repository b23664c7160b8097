// Parsing a call's argument text against its width: one object of N keys (a batch line or a
// bridge message built to be wide) and an array of N small objects. Beside each, the JSON
// library's own parser into the same ordered type, whose object inserts search the keys already
// there, as the reference the argument parser must stay linear against.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "base/app_error.hpp"
#include "commands/args.hpp"

namespace brivel {
namespace {

std::string wide_object(int keys) {
  std::string text = R"({"cmd":"list_tasks","args":{)";
  for (int i = 0; i < keys; ++i) text += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
  return text + "}}";
}

std::string array_of_objects(int objects) {
  std::string text = "[";
  for (int i = 0; i < objects; ++i)
    text += fmt::format("{}{{\"id\":{},\"t\":\"x\"}}", i ? "," : "", i);
  return text + "]";
}

template <class Parse>
void run(benchmark::State& state, const std::string& text, Parse parse) {
  for (auto _ : state) benchmark::DoNotOptimize(parse(text));
  state.counters["keys"] = static_cast<double>(state.range(0));
  state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

Json library_parse(const std::string& text) { return Json::parse(text); }

void BM_ParseArgumentsWideObject(benchmark::State& state) {
  run(state, wide_object(static_cast<int>(state.range(0))), parse_arguments);
}
void BM_ParseArgumentsArrayOfObjects(benchmark::State& state) {
  run(state, array_of_objects(static_cast<int>(state.range(0))), parse_arguments);
}
void BM_ParseLibraryWideObject(benchmark::State& state) {
  run(state, wide_object(static_cast<int>(state.range(0))), library_parse);
}

BENCHMARK(BM_ParseArgumentsWideObject)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseArgumentsArrayOfObjects)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLibraryWideObject)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivel
