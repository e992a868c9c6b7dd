#include "serve/tls_versions.h"

#include <glib.h>

namespace trolvin::serve {

void allow_only_current_tls() {
    g_setenv("G_TLS_GNUTLS_PRIORITY", "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2", TRUE);
}

}  // namespace trolvin::serve
