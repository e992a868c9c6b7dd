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

    // Points `function` at the exported `name`; false when it has none.
    template <typename Function>
    bool resolve(const char* name, Function*& function) const {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// What `load` gives, run on the first call only: a library's functions are
// looked up once per process, and a failure stays the one first told.
template <auto load>
auto loaded_once() -> std::expected<const typename decltype(load())::value_type*, std::string> {
    static const auto loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

}  // namespace trolvin::platform
