#include "shell/module_entry.h"

#include <type_traits>

#include "shell/run.h"
#include "shell/webview_data_folder.h"

extern "C" __attribute__((visibility("default"))) int trolvin_shell_open_window(bool automation) {
    trolvin::shell::prepare_webview_data_folder();
    return trolvin::shell::run({.automation = automation});
}

// The loader looks the entry up by name; this keeps the name and the type in step.
static_assert(std::is_same_v<decltype(&trolvin_shell_open_window), trolvin::shell::OpenWindowFunction>);
