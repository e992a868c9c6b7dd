/*
 * Runs a NetworkServer on a thread with a private GLib main context. start() spawns the thread and
 * waits on a promise until the server reports its port or its error; the destructor posts a quit
 * to the loop, joins, and only then drops loop and context.
 */
#include "serve/server_thread.h"

#include <future>
#include <utility>

#include "serve/network_server.h"

namespace trolvin::serve {

ServerThread::ServerThread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {}

std::expected<std::unique_ptr<ServerThread>, std::string> ServerThread::start(AppContext& app, std::string address,
                                                                             std::uint16_t port) {
    std::unique_ptr<ServerThread> self(new ServerThread());
    std::promise<std::expected<std::uint16_t, std::string>> listening;
    auto started = listening.get_future();
    // The thread gets the raw context and loop pointers; they stay valid because the destructor
    // joins before releasing them.
    self->thread_ = std::thread([context = self->context_, loop = self->loop_, &app, address = std::move(address), port,
                                 listening = std::move(listening)]() mutable {
        g_main_context_push_thread_default(context);
        {
            // The inner block destroys the server while its context is still the thread's default.
            auto server = NetworkServer::start(app, address, port);
            if (!server) {
                listening.set_value(std::unexpected(server.error()));
            } else {
                listening.set_value((*server)->port());
                g_main_loop_run(loop);
            }
        }
        g_main_context_pop_thread_default(context);
    });
    auto result = started.get();
    // Here `self` is destroyed: the loop never ran, so the join only waits for the lambda to
    // return.
    if (!result) return std::unexpected(result.error());
    self->port_ = *result;
    return self;
}

namespace {

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

ServerThread::~ServerThread() {
    // Through the loop's own context: a quit before the loop runs would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, quit_loop, loop_, nullptr);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    if (thread_.joinable()) thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

}  // namespace trolvin::serve
