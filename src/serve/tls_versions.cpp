/*
 * Writes the TLS priority into the process environment, replacing any inherited value.
 */
#include "serve/tls_versions.h"

#include <glib.h>

#include "core/network/current_tls.h"

namespace trolvin::serve {

void allow_only_current_tls() {
    g_setenv(kTlsPriorityVariable, kCurrentTlsOnly, TRUE);
}

}  // namespace trolvin::serve
