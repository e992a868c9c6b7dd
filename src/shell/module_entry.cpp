#include <type_traits>

#include "platform/shell_module.h"
#include "shell/run.h"

extern "C" __attribute__((visibility("default"))) int trolvin_shell_open_window(bool automation) {
    return trolvin::shell::run({.automation = automation});
}

// The loader looks the entry up by name; this keeps the name and the type in step.
static_assert(std::is_same_v<decltype(&trolvin_shell_open_window), trolvin::platform::OpenWindowFunction>);
