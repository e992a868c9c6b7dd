// The window's server, loaded from the server module and run on its thread as
// the window runs it: it answers while shared, and its stop ends the
// connections at once and frees what they held (in the sanitized build a leak
// fails the test's process at exit).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/network/pair_link.h"
#include "core/network/server_certificate.h"
#include "core/network/window_serving.h"
#include "core/storage/init_database.h"
#include "served_inventory.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

struct ServeModule {
    StartServingFunction start = nullptr;
    StopServingFunction stop = nullptr;
};

// Loaded once and kept, as the window keeps it.
ServeModule serve_module() {
    void* handle = dlopen(TROLVIN_SERVE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << dlerror();
        return {};
    }
    return {reinterpret_cast<StartServingFunction>(dlsym(handle, kStartServingSymbol)),
            reinterpret_cast<StopServingFunction>(dlsym(handle, kStopServingSymbol))};
}

TEST(WindowServerTest, StoppingEndsAHeldBackAnswerAtOnceAndFreesThePort) {
    TestAppContext app;
    ASSERT_TRUE(init_database(app));
    auto identity = ensure_server_identity(app);
    ASSERT_TRUE(identity) << identity.error();
    const ServeModule module = serve_module();
    ASSERT_TRUE(module.start && module.stop);

    std::string error;
    void* server = module.start(app, "127.0.0.1", 0, error);
    ASSERT_NE(server, nullptr) << error;
    auto port = last_serving_address(app);
    ASSERT_TRUE(port) << port.error();

    HttpsClient client(port->port, identity->certificate_pem);
    auto untokened = client.call("get_spools", "{}", std::nullopt);
    ASSERT_TRUE(untokened) << untokened.error();
    EXPECT_EQ(untokened->status, 401);

    // A wrong token's answer is held back for a second; the window stops sharing meanwhile.
    auto held = std::async(std::launch::async, [&client] { return client.call("get_spools", "{}", "trv_wrong"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    module.stop(server);
    auto cut = held.get();
    EXPECT_FALSE(cut) << "the stop waited for the held-back answer, status " << cut->status;

    HttpsClient after(port->port, identity->certificate_pem);
    auto refused = after.call("get_spools", "{}", std::nullopt);
    EXPECT_FALSE(refused) << "still answered with status " << refused->status;
}

}  // namespace
}  // namespace trolvin::testing
