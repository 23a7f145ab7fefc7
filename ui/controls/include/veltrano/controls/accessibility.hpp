// What assistive technology is told about the window's widgets.
#pragma once

namespace veltrano {

// Installs the accessibility factories of the controls library:
//  - every QLineEdit, the fields of combo boxes and TSpinEdit included, gets
//    a text interface of its own that answers every offset and boundary kind
//    (Qt 6.4's own loops for ever at the end of the text) and reports one
//    attribute run over the whole text;
//  - a TRadioButton is a radio button (Qt's own interface would call it a
//    check box, since it manages its exclusivity itself), a TSpinEdit a spin
//    box with its text, value and range;
//  - a top-level window without an interface of its own is a frame, and a
//    status bar's size grip a named separator.
// An interface Qt made before for such a widget stays in Qt's cache, so the
// program installs them before it creates any window; each control calls it
// too when it is created. Idempotent.
void InstallControlAccessibility();

}  // namespace veltrano
