#pragma once

namespace trolvin::links {

// The state lines every kind of link shows alike.
inline constexpr char kUnreachable[] = "Drucker nicht erreichbar";
// A key or password the host refused.
inline constexpr char kAccessRefused[] = "Zugang abgelehnt";

}  // namespace trolvin::links
