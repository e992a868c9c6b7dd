#pragma once

namespace trolvin {

// TLS 1.2 and 1.3 only. GLib's networking has no setting for the versions but
// reads a GnuTLS priority string from this variable when its TLS backend
// first loads: `trolvin serve` sets it before serving, the window before its
// threads start (it may serve later).
inline constexpr char kTlsPriorityVariable[] = "G_TLS_GNUTLS_PRIORITY";
inline constexpr char kCurrentTlsOnly[] = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

}  // namespace trolvin
