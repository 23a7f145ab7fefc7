#include "generator_view.hpp"

namespace veltrano::cli {

TViewGenerator PrescalerGenerator(const TPrescalerSet& prescalers, TDivisorMask divmask) {
  TViewGenerator generator;
  generator.register_name = "bdiv";
  generator.prescalers = true;
  for (size_t i = 0; i < kPrescalers.size(); ++i) {
    if (!prescalers.Has(i)) continue;
    generator.modes.push_back(PrescalerMode(kPrescalers[i].value, divmask.Value()));
    generator.mode_names.push_back(std::to_string(kPrescalers[i].value));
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

bool IsGeneratorName(std::string_view name) {
  return name == "custom";
}

std::string GeneratorNames() {
  return "custom";
}

}  // namespace veltrano::cli
