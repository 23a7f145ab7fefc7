#include "generator_view.hpp"

#include <array>

namespace veltrano::cli {

TViewGenerator PrescalerGenerator(const TPrescalerSet& prescalers, TDivisorMask divmask) {
  TViewGenerator generator;
  generator.register_name = "bdiv";
  generator.prescalers = true;
  const std::array<std::pair<int32_t, bool>, kPrescalerCount> order = {{
      {64, prescalers.pre64},
      {16, prescalers.pre16},
      {8, prescalers.pre8},
      {4, prescalers.pre4},
  }};
  for (const auto& [pre, selected] : order) {
    if (!selected) continue;
    generator.modes.push_back(PrescalerMode(pre, divmask.Value()));
    generator.mode_names.push_back(std::to_string(pre));
  }
  generator.register_text = [](size_t, uint64_t units) { return std::to_string(units - 1); };
  return generator;
}

TGeneratorMode CustomMode(const TCustomParameters& custom) {
  const uint64_t one = uint64_t{1} << custom.fraction_bits;
  return {.label = "custom",
          .pre_divider = custom.pre_divider,
          .oversampling = custom.oversampling,
          .fraction_bits = custom.fraction_bits,
          .min_units = custom.min_whole * one,
          .max_units = custom.max_whole * one};
}

namespace {

TViewGenerator CustomGenerator(const TCustomParameters& custom) {
  TViewGenerator generator;
  generator.name = "custom";
  generator.register_name = "I,F";
  generator.modes.push_back(CustomMode(custom));
  generator.mode_names.push_back("custom");
  const uint32_t k = custom.fraction_bits;
  generator.register_text = [k](size_t, uint64_t units) {
    const uint64_t fraction = units & ((uint64_t{1} << k) - 1);
    return "I=" + std::to_string(units >> k) + (k == 0 ? "" : " F=" + std::to_string(fraction));
  };
  return generator;
}

}  // namespace

TViewGenerator NamedGenerator(std::string_view name, const TCustomParameters& custom) {
  return CustomGenerator(custom);
  (void)name;
}

bool IsGeneratorName(std::string_view name) { return name == "custom"; }

std::string GeneratorNames() { return "custom"; }

}  // namespace veltrano::cli
