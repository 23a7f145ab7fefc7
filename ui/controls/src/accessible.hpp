// What assistive technology is told about the custom controls.
#pragma once

#include "veltrano/controls/accessibility.hpp"

namespace veltrano {

class TSpinEdit;

// Names the spin edit's buttons and reports every change of the value it
// reads as a value change, as Qt's own spin box does; its text changes are
// reported by the line edit it is. Called once by the spin edit's constructor.
void InstallSpinEditAccessibility(TSpinEdit* spin);

}  // namespace veltrano
