// Speed of the calculation: a whole "Go" and one frequency text.
#include <benchmark/benchmark.h>

#include "veltrano/divisor_table.hpp"
#include "veltrano/numtext.hpp"
#include "veltrano/separator.hpp"

namespace {

void BM_GoAllFourPrescalers(benchmark::State& state) {
  veltrano::SetDecimalSeparator('.');
  const veltrano::TPrescalerBoxes all{.pre64 = true, .pre16 = true, .pre8 = true, .pre4 = true};
  veltrano::TTextGrid grid;
  veltrano::TDivisorTable table;
  table.FormCreate(grid, all);
  for (auto _ : state) {
    table.GoBtnClick(grid, all, "7.3728");
    benchmark::DoNotOptimize(grid.Cell(8, 13).data());
  }
}
BENCHMARK(BM_GoAllFourPrescalers);

void BM_ParseDecimal(benchmark::State& state) {
  veltrano::SetDecimalSeparator('.');
  for (auto _ : state) {
    benchmark::DoNotOptimize(veltrano::ParseDecimal("11.0592").Significand());
  }
}
BENCHMARK(BM_ParseDecimal);

}  // namespace
