// The program's entry in the desktop's task bar.
#pragma once

#include <QString>

class QWidget;

namespace veltrano::ui {

// Names the task-bar entry of the top-level `window` `name`, while its caption
// bar keeps the window's title. The window's icon text carries the name for
// the task bars that show icon names; on X11 the name is also given as the
// window's visible name (_NET_WM_VISIBLE_NAME), which task bars show before
// the title. A window manager sets that name when it manages the window, so
// this is called again once the window has been framed.
void NameTaskBarEntry(QWidget* window, const QString& name);

}  // namespace veltrano::ui
