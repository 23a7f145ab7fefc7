#include "generator_view.hpp"

#include "veltrano/baud_generators.hpp"

namespace veltrano::cli {

TViewGenerator PrescalerGenerator(const TPrescalerSet& prescalers, TDivisorMask divmask) {
  TViewGenerator generator;
  generator.register_name = "bdiv";
  generator.prescalers = true;
  for (size_t i = 0; i < kPrescalers.size(); ++i) {
    if (!prescalers.Has(i)) continue;
    generator.modes.push_back(PrescalerMode(kPrescalers[i].value, divmask.Value()));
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

TViewGenerator NamedGenerator(std::string_view name, const TCustomParameters& custom) {
  TViewGenerator generator;
  generator.name = std::string(name);
  const TGeneratorFamily* family = FindGeneratorFamily(name);
  if (family == nullptr) {
    generator.register_name = "divisor";
    generator.modes.push_back(CustomMode(custom));
    generator.register_text = [mode = generator.modes[0]](size_t, uint64_t units) {
      return CustomRegisterText(mode, units);
    };
    return generator;
  }
  generator.register_name = std::string(family->register_name);
  for (const TGeneratorMode& mode : family->modes) {
    generator.modes.push_back(mode);
  }
  generator.register_text = family->register_text;
  if (family->driver.units != nullptr) {
    generator.driver_name = std::string(family->driver.name);
    generator.driver_units = family->driver.units;
  }
  return generator;
}

bool IsGeneratorName(std::string_view name) {
  return name == "custom" || FindGeneratorFamily(name) != nullptr;
}

std::string GeneratorList() {
  std::string list;
  for (const TGeneratorFamily& family : GeneratorFamilies()) {
    std::string line = "  " + std::string(family.name);
    line.append(line.size() < 11 ? 11 - line.size() : 1, ' ');
    list += line + std::string(family.title) + "\n";
  }
  return list + "  custom   baud = f / (P*S*(I + F/2^K)) with the parameters above\n";
}

std::string GeneratorNames() {
  std::string names;
  for (const TGeneratorFamily& family : GeneratorFamilies())
    names += std::string(family.name) + ", ";
  return names + "custom";
}

}  // namespace veltrano::cli
