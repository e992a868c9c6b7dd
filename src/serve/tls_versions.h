#pragma once

namespace trolvin::serve {

// TLS 1.2 and 1.3 only, for every TLS connection of this process. GLib's
// networking has no setting for the versions but reads a GnuTLS priority
// string from its environment when its TLS backend first loads, so this must
// run before anything uses TLS.
void allow_only_current_tls();

}  // namespace trolvin::serve
