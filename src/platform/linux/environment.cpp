/*
 * Sets a variable in the process environment, replacing any existing value.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace trolvin::platform {

void set_environment_variable(const char* name, const char* value) { ::setenv(name, value, 1); }

}  // namespace trolvin::platform
