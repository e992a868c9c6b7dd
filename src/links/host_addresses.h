#pragma once

#include <string>
#include <vector>

namespace trolvin::links {

// The addresses of a host name (or the literal address itself) as numeric
// text, in the order the system prefers, for a TCP connection; none when the
// name is unknown. Blocks while the name server answers: call it off the loop.
std::vector<std::string> host_addresses(const std::string& host);

}  // namespace trolvin::links
