// The application's set-up before any window exists.
#pragma once

#include <QString>

namespace veltrano::ui {

// Derives the application title from the program file's name and makes it
// the application's name (the failure boxes' caption, the desktop's
// grouping of the window); sets the application icon and the widget style
// the fixed layout is made for.
void SetUpApplication(const QString& program_file);

}  // namespace veltrano::ui
