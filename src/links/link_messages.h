#pragma once

#include <string>
#include <string_view>

// The state lines every kind of link shows in "Drucker".
namespace trolvin::links {

inline constexpr char kUnreachable[] = "Drucker nicht erreichbar";
// A key or password the host refused.
inline constexpr char kAccessRefused[] = "Zugang abgelehnt";

// An answer the host's documents do not describe.
inline std::string unexpected_answer_from(std::string_view host) {
    return "Unerwartete Antwort von " + std::string(host);
}

}  // namespace trolvin::links
