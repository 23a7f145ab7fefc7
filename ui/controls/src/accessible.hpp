// What assistive technology is told about the custom controls.
#pragma once

namespace veltrano {

// Makes Qt's accessibility present a TRadioButton as a radio button (Qt's own
// interface would call it a check box, since it manages its exclusivity
// itself) and a TSpinEdit as a spin box with its value and range. Idempotent;
// each control calls it when it is created.
void InstallControlAccessibility();

}  // namespace veltrano
