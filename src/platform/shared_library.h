#pragma once

#include <expected>
#include <string>

namespace trolvin::platform {

// A library loaded by the running program, for code that only some commands
// need: loading it (and what it depends on) is then paid by those commands,
// not by every start. Found the way the system finds a program's own
// libraries; it stays loaded until the process ends.
class SharedLibrary {
public:
    // `file_name` as the system names the library (a soname on Linux).
    static std::expected<SharedLibrary, std::string> open(const char* file_name);

    // The address of the exported `name`, or null when it has none.
    void* symbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace trolvin::platform
