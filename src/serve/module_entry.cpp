// The server module's one entry point: `trolvin serve` loads this module so
// that libsoup, GLib's networking and GnuTLS load only to serve.

#include <glib-unix.h>
#include <fmt/format.h>

#include <csignal>
#include <cstdint>
#include <type_traits>

#include "core/network/pair_link.h"
#include "core/network/server_certificate.h"
#include "core/network/service_announcement.h"
#include "core/network/window_serving.h"
#include "core/support/diagnostics.h"
#include "cli/serve_command.h"
#include "serve/mdns_announcement.h"
#include "serve/network_server.h"
#include "serve/server_thread.h"
#include "serve/tls_versions.h"

namespace {

// Keeps the signal source installed, so the ids removed after the loop has ended are still valid.
gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Blocks until SIGTERM or SIGINT and then answers 0; answers 1 when the identity or the server
// can't be had. Trouble with the remembered address or the announcement doesn't stop serving.
extern "C" __attribute__((visibility("default"))) int trolvin_serve_run(trolvin::AppContext& app, const char* address,
                                                                         std::uint16_t port) {
    using namespace trolvin;
    serve::allow_only_current_tls();
    auto identity = ensure_server_identity(app);
    if (!identity) {
        warn_line(identity.error());
        return 1;
    }
    auto server = serve::NetworkServer::start(app, address, port);
    if (!server) {
        warn_line(server.error());
        return 1;
    }
    // The server's own port is stored, not the argument: with port 0 the system has picked
    // another.
    if (auto remembered = remember_serving_address(app, address, (*server)->port()); !remembered) {
        warn_line(fmt::format("Trolvin im Netzwerk: Port nicht gespeichert: {}", remembered.error()));
    }
    auto served = last_serving_address(app);
    // The host comes from the remembered address, or from the argument if that can't be read; the
    // port printed is the bound one either way.
    const ServingAddress shown = served ? *served : ServingAddress{address, (*server)->port()};
    warn_line(fmt::format("Trolvin im Netzwerk: {} (Fingerabdruck {})",
                          origin_of(ServingAddress{shown.host, (*server)->port()}), identity->fingerprint));
    auto announced = serve::MdnsAnnouncement::start(service_announcement(shown.host, (*server)->port(), identity->fingerprint));

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Delivered as a source of the default loop, so quit_loop runs as ordinary code and not inside
    // a signal handler.
    const guint on_term = g_unix_signal_add(SIGTERM, quit_loop, loop);
    const guint on_int = g_unix_signal_add(SIGINT, quit_loop, loop);
    g_main_loop_run(loop);
    // Both sources hold the bare loop pointer, so they go before the loop is released.
    g_source_remove(on_term);
    g_source_remove(on_int);
    // Withdrawn before the server stops, so the network isn't pointed at a closed port.
    announced.reset();
    server->reset();
    g_main_loop_unref(loop);
    return 0;
}

// The window's: the server on a thread of its own, so the window's own commands keep answering.
extern "C" __attribute__((visibility("default"))) void* trolvin_serve_start(trolvin::AppContext& app, const char* address,
                                                                           std::uint16_t port, std::string& error) {
    using namespace trolvin;
    auto server = serve::ServerThread::start(app, address, port);
    if (!server) {
        error = server.error();
        return nullptr;
    }
    if (auto remembered = remember_serving_address(app, address, (*server)->port()); !remembered) {
        warn_line(fmt::format("Trolvin im Netzwerk: Port nicht gespeichert: {}", remembered.error()));
    }
    // Ownership passes to the caller, who gives the pointer back through trolvin_serve_stop.
    return server->release();
}

// Takes the pointer trolvin_serve_start answered, since the cast relies on that type; null does
// nothing.
extern "C" __attribute__((visibility("default"))) void trolvin_serve_stop(void* server) {
    delete static_cast<trolvin::serve::ServerThread*>(server);
}

// C symbols carry no signature, so a mismatch with the caller's function types has to be caught
// here, at compile time.
static_assert(std::is_same_v<decltype(&trolvin_serve_run), trolvin::ServeFunction>);
static_assert(std::is_same_v<decltype(&trolvin_serve_start), trolvin::StartServingFunction>);
static_assert(std::is_same_v<decltype(&trolvin_serve_stop), trolvin::StopServingFunction>);
