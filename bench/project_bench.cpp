// Opening and saving large projects: generated files of 1, 4 and 16 MB, long outlines (many
// nodes in few polygons) and many small elements. Time per megabyte should stay flat; the
// peak memory of an open, measured in a fresh process, is reported as a multiple of the
// file's size.
#include "project_generator.h"

#include "core/materials.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace sonvela;
namespace fs = std::filesystem;

const fs::path& scratch()
{
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("sonvela_project_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

const char* shapeName(int shape)
{
  return shape == 0 ? "outlines" : "elements";
}

// The generated file of a shape and size in MB, made once.
const fs::path& projectFile(int shape, int megabytes)
{
  static std::map<std::pair<int, int>, fs::path> files;
  auto& path = files[{shape, megabytes}];
  if (path.empty()) {
    auto room = bench::buildProject(static_cast<bench::TProjectShape>(shape), std::size_t(megabytes) << 20);
    path = scratch() / (std::string(shapeName(shape)) + "_" + std::to_string(megabytes) + ".snv");
    saveProject(*room, path);
  }
  return path;
}

// Peak resident memory of this process so far, in bytes.
std::size_t peakRss()
{
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Run in a fresh process (see main): opens the project, closes it, and prints how far the
// peak memory rose above what the process held before.
int measurePeak(const char* file)
{
  useGraphicSections();
  TMaterialBase base;
  const std::size_t before = peakRss();
  {
    auto room = loadProject(file, base);
    benchmark::DoNotOptimize(room.get());
  }
  std::printf("%zu\n", peakRss() - before);
  return 0;
}

// Measured once per file, by this program started again.
double peakOfOpen(const fs::path& file)
{
  static std::map<fs::path, double> peaks;
  if (const auto it = peaks.find(file); it != peaks.end()) return it->second;
  const std::string command = fs::read_symlink("/proc/self/exe").string() + " --peak-of '" + file.string() + "'";
  unsigned long long bytes = 0;
  if (FILE* child = ::popen(command.c_str(), "r")) {
    if (std::fscanf(child, "%llu", &bytes) != 1) bytes = 0;
    ::pclose(child);
  }
  return peaks[file] = static_cast<double>(bytes);
}

void report(benchmark::State& state, const fs::path& file, bool withPeak)
{
  const double size = static_cast<double>(fs::file_size(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  // Seconds per megabyte, inverted from the rate: flat across sizes means linear time.
  state.counters["per_MB"] = benchmark::Counter(state.iterations() * size / (1 << 20),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["file_MB"] = size / (1 << 20);
  if (withPeak) state.counters["peak_x_file"] = peakOfOpen(file) / size;
}

// Open and close: reading, holding and destroying the project.
void BM_OpenProject(benchmark::State& state)
{
  const fs::path& file = projectFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    TMaterialBase base;
    auto room = loadProject(file, base);
    benchmark::DoNotOptimize(room.get());
  }
  report(state, file, true);
}

void BM_SaveProject(benchmark::State& state)
{
  const fs::path& file = projectFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TMaterialBase base;
  auto room = loadProject(file, base);
  const fs::path out = scratch() / "saved.snv";
  for (auto _ : state) saveProject(*room, out);
  report(state, file, false);
}

void sizes(benchmark::internal::Benchmark* b)
{
  b->ArgNames({"shape", "MB"});
  for (int shape : {0, 1})
    for (int mb : {1, 4, 16}) b->Args({shape, mb});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpenProject)->Apply(sizes);
BENCHMARK(BM_SaveProject)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--peak-of") == 0) return measurePeak(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
