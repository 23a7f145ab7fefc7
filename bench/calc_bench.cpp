// Speed of the calculation: a whole "Go" and one frequency text.
#include <benchmark/benchmark.h>

#include "veltrano/divisor_table.hpp"
#include "veltrano/numtext.hpp"

namespace {

void BM_GoAllFourPrescalers(benchmark::State& state) {
  const veltrano::TPrescalerSet all{.pre64 = true, .pre16 = true, .pre8 = true, .pre4 = true};
  veltrano::TTextGrid grid;
  veltrano::TDivisorTable table;
  table.SetupGrid(grid, all);
  for (auto _ : state) {
    table.Compute(grid, all, "7.3728", {});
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
