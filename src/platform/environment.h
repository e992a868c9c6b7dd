#pragma once

namespace trolvin::platform {

// Sets a variable of the process's environment, for the libraries it starts
// and the processes they start. Call it before any other thread runs.
void set_environment_variable(const char* name, const char* value);

}  // namespace trolvin::platform
