// The program's pictures, drawn in code: the application icon and the arrow
// glyph of the preset button.
#pragma once

#include <QIcon>
#include <QImage>

namespace veltrano::ui {

// 32 x 32, drawn in colours of the classic 16-colour palette: a serial frame
// (start bit, data bits, stop bit) over a division sign, on navy.
QImage ApplicationIconImage();
QIcon ApplicationIcon();

// 20 x 20: a solid black triangle pointing left, its tip the single pixel at
// column 1 of row 10; each row further up or down begins two columns further
// right, all ending at column 15 (rows 3 and 17 hold column 15 alone). The
// rest is transparent, so the arrow stands on the button's face.
QImage ArrowGlyphImage();

}  // namespace veltrano::ui
