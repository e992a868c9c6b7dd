// Placeholder until the spool store lands; replaced by its real implementation.
#include "spools.h"

namespace trolvin {
// Neither decoder looks at its JSON; both take the error branch for every input.
std::expected<Spool, std::string> decode_spool(const Json&) { return std::unexpected(std::string("todo")); }
std::expected<Spool, std::string> required_spool(const Json&, std::string_view) { return std::unexpected(std::string("todo")); }
// A single spool becomes JSON null, while a list becomes an empty array, whatever it holds.
OrderedJson to_answer(const Spool&) { return nullptr; }
OrderedJson to_answer(const std::vector<Spool>&) { return OrderedJson::array(); }
std::string greet(std::string_view name) { return std::string(name); }
std::expected<std::vector<Spool>, std::string> get_spools(const AppContext&) { return std::vector<Spool>{}; }
// Hands the given spool back unchanged and leaves the context untouched, so nothing is stored.
std::expected<Spool, std::string> save_spool(const AppContext&, Spool s) { return s; }
std::expected<void, std::string> delete_spool(const AppContext&, std::uint64_t) { return {}; }
}  // namespace trolvin
