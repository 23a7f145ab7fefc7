// Speed of the calculation: a whole "Go" and one frequency text.
#include <benchmark/benchmark.h>

#include "veltrano/divisor_table.hpp"
#include "veltrano/numtext.hpp"

namespace {

void BM_GoAllFourPrescalers(benchmark::State& state) {
  const auto all = veltrano::TPrescalerSet::Of({64, 16, 8, 4});
  veltrano::TTextGrid grid;
  veltrano::SetupGrid(grid, all);
  for (auto _ : state) {
    veltrano::Compute(grid, all, veltrano::kBaudRates, "7.3728", {}, {});
    benchmark::DoNotOptimize(grid.Cell(8, 13).data());
  }
}
BENCHMARK(BM_GoAllFourPrescalers);

void BM_ParseDecimal(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(veltrano::ParseDecimal("11.0592").Significand());
  }
}
BENCHMARK(BM_ParseDecimal);

}  // namespace
