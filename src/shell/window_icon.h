#pragma once

#include <gtk/gtk.h>

namespace trolvin::shell {

// Gives the window, and every dialog opened later, the application icon that
// is compiled into the program. Without it the window manager shows a generic
// icon when Trolvin runs from the build folder or before the icon theme knows it.
void set_window_icon(GtkWindow* window);

}  // namespace trolvin::shell
