#pragma once

// The state lines every kind of printer link shares.
namespace trolvin::links {

inline constexpr char kUnreachable[] = "Drucker nicht erreichbar";
// A key or password the printer's host refused.
inline constexpr char kAccessRefused[] = "Zugang abgelehnt";

}  // namespace trolvin::links
