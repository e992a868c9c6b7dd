/*
 * Stores, looks up and clears secrets by turning libsecret's asynchronous calls into blocking
 * ones. Each public function takes the function table from usable(), builds a GLib hash table of
 * the attributes and hands run_call a lambda that starts the request; finish() then records the
 * answer in a Call on the caller's stack. A failed load, or a timeout that brought no success, is
 * remembered for the rest of the process, and later calls answer unavailable at once.
 */
#include "core/support/secret_service.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "platform/shared_library.h"

namespace trolvin {

namespace {

// The one list of functions used from libsecret and GLib, expanded once into the members of
// Libsecret and once into their lookups by name. A function to be called through `lib` has to be
// added here, which gives it both.
#define TROLVIN_SECRET_FUNCTIONS(X)                                                                          \
    X(secret_password_storev) X(secret_password_store_finish) X(secret_password_lookupv)                    \
    X(secret_password_lookup_finish) X(secret_password_clearv) X(secret_password_clear_finish)              \
    X(secret_password_free) X(g_hash_table_new) X(g_hash_table_insert) X(g_hash_table_unref) X(g_str_hash)  \
    X(g_str_equal) X(g_main_context_new) X(g_main_context_push_thread_default)                              \
    X(g_main_context_pop_thread_default) X(g_main_context_iteration) X(g_main_context_unref)                \
    X(g_cancellable_new) X(g_cancellable_cancel) X(g_object_unref) X(g_error_free) X(g_timeout_source_new)  \
    X(g_source_set_callback) X(g_source_attach) X(g_source_destroy) X(g_source_unref)

struct Libsecret {
#define TROLVIN_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_SECRET_FUNCTIONS(TROLVIN_SECRET_MEMBER)
#undef TROLVIN_SECRET_MEMBER
};

constexpr guint kAnswerWithinMs = 1000;

// Trolvin's secrets: a printer's, or the device token of the window's
// connection to another PC's inventory. The schema keeps the name it was first
// stored under, so that the printers' secrets already kept are found.
const SecretSchema kSchema = {
    "app.trolvin.PrinterSecret",
    SECRET_SCHEMA_NONE,
    {{"data_dir", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"printer", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"inventory_connection", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, {}}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Without a session bus GDBus would try to start one (autolaunch): the
// headless case has no service, and that is the answer.
bool session_bus_known() {
    // An empty variable counts as unset; the entry "bus" in the runtime folder then decides. With
    // an error_code, exists answers false on an error instead of throwing.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

const Libsecret* libsecret() {
    // The lambda runs once and a null result is kept as well, so a bus that appears later goes
    // unnoticed by this process.
    static const Libsecret* loaded = []() -> const Libsecret* {
        if (!session_bus_known()) return nullptr;
        auto library = platform::SharedLibrary::open("libsecret-1.so.0");
        if (!library) return nullptr;
        static Libsecret functions;
#define TROLVIN_SECRET_RESOLVE(name)                                                          \
    functions.name = reinterpret_cast<decltype(&::name)>(library->symbol(#name));             \
    if (functions.name == nullptr) return nullptr;
        // One missing symbol gives up the whole library, so a non-null Libsecret has every pointer
        // set and its callers need not check them.
        TROLVIN_SECRET_FUNCTIONS(TROLVIN_SECRET_RESOLVE)
#undef TROLVIN_SECRET_RESOLVE
        return &functions;
    }();
    return loaded;
}

// A service that once let a call run out of time is not asked again by this
// process: every later save or lookup would wait the same second.
bool g_service_silent = false;

// The state of one request, shared by run_call and finish() through a raw pointer: it must live
// until finish() has run.
struct Call {
    const Libsecret* lib;
    bool finished = false;
    bool succeeded = false;
    std::optional<std::string> password;
    enum class Kind { store, lookup, clear } kind;
};

void finish(GObject*, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call*>(data);
    GError* error = nullptr;
    switch (call->kind) {
        case Call::Kind::store:
            call->succeeded = call->lib->secret_password_store_finish(result, &error) != FALSE;
            break;
        case Call::Kind::clear:
            // Success is read from the error, not from the return value, which is also FALSE when
            // nothing was there to remove: clearing an absent secret counts as done.
            call->lib->secret_password_clear_finish(result, &error);
            call->succeeded = error == nullptr;
            break;
        case Call::Kind::lookup:
            // Null without an error means that no secret is stored: the call succeeds and
            // `password` stays empty. A string that is found is copied before libsecret frees it.
            if (gchar* found = call->lib->secret_password_lookup_finish(result, &error)) {
                call->password = std::string(found);
                call->lib->secret_password_free(found);
            }
            call->succeeded = error == nullptr;
            break;
    }
    if (error != nullptr) call->lib->g_error_free(error);
    call->finished = true;
}

gboolean time_is_up(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Runs one asynchronous call on a context of its own (so a window's loop is
// never entered from here) until it answers or the second is up.
template <typename Start>
bool run_call(Call& call, Start start) {
    const Libsecret& lib = *call.lib;
    GMainContext* context = lib.g_main_context_new();
    // The answer is delivered on the context that is the thread's default when the request starts,
    // so the push has to come before start().
    lib.g_main_context_push_thread_default(context);
    GCancellable* cancellable = lib.g_cancellable_new();
    bool timed_out = false;
    GSource* timer = lib.g_timeout_source_new(kAnswerWithinMs);
    lib.g_source_set_callback(timer, time_is_up, &timed_out, nullptr);
    lib.g_source_attach(timer, context);
    start(cancellable);
    while (!call.finished && !timed_out) lib.g_main_context_iteration(context, TRUE);
    if (!call.finished) {
        // Cancelling only asks the request to end. The loop goes on until finish() has run,
        // because that callback still writes to the Call on the caller's stack.
        lib.g_cancellable_cancel(cancellable);
        while (!call.finished) lib.g_main_context_iteration(context, TRUE);
    }
    // After an answer in time the timer is still pending; it is detached here because it would
    // write to the local `timed_out`.
    lib.g_source_destroy(timer);
    lib.g_source_unref(timer);
    lib.g_object_unref(cancellable);
    lib.g_main_context_pop_thread_default(context);
    lib.g_main_context_unref(context);
    // A request that succeeds in spite of the timeout does not mark the service silent.
    if (timed_out && !call.succeeded) g_service_silent = true;
    return call.succeeded;
}

// The table borrows the strings and frees none of them, so `attributes` must outlive it. A name
// given twice keeps the later value.
GHashTable* attribute_table(const Libsecret& lib, const SecretAttributes& attributes) {
    GHashTable* table = lib.g_hash_table_new(lib.g_str_hash, lib.g_str_equal);
    for (const auto& [name, value] : attributes) {
        lib.g_hash_table_insert(table, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    }
    return table;
}

const Libsecret* usable() { return g_service_silent ? nullptr : libsecret(); }

}  // namespace

SecretServiceOutcome store_in_secret_service(const SecretAttributes& attributes, std::string_view label,
                                             std::string_view secret) {
    const Libsecret* lib = usable();
    if (lib == nullptr) return SecretServiceOutcome::unavailable;
    // A string_view need not end in a NUL, which the C functions rely on; these copies live until
    // run_call has returned.
    const std::string label_text(label);
    const std::string secret_text(secret);
    GHashTable* table = attribute_table(*lib, attributes);
    Call call{lib, false, false, std::nullopt, Call::Kind::store};
    const bool stored = run_call(call, [&](GCancellable* cancellable) {
        lib->secret_password_storev(&kSchema, table, SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                    secret_text.c_str(), cancellable, finish, &call);
    });
    lib->g_hash_table_unref(table);
    return stored ? SecretServiceOutcome::done : SecretServiceOutcome::unavailable;
}

std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service(
    const SecretAttributes& attributes) {
    const Libsecret* lib = usable();
    if (lib == nullptr) return {SecretServiceOutcome::unavailable, std::nullopt};
    GHashTable* table = attribute_table(*lib, attributes);
    Call call{lib, false, false, std::nullopt, Call::Kind::lookup};
    const bool answered = run_call(call, [&](GCancellable* cancellable) {
        lib->secret_password_lookupv(&kSchema, table, cancellable, finish, &call);
    });
    lib->g_hash_table_unref(table);
    if (!answered) return {SecretServiceOutcome::unavailable, std::nullopt};
    return {SecretServiceOutcome::done, std::move(call.password)};
}

SecretServiceOutcome clear_in_secret_service(const SecretAttributes& attributes) {
    const Libsecret* lib = usable();
    if (lib == nullptr) return SecretServiceOutcome::unavailable;
    GHashTable* table = attribute_table(*lib, attributes);
    Call call{lib, false, false, std::nullopt, Call::Kind::clear};
    const bool cleared = run_call(call, [&](GCancellable* cancellable) {
        lib->secret_password_clearv(&kSchema, table, cancellable, finish, &call);
    });
    lib->g_hash_table_unref(table);
    return cleared ? SecretServiceOutcome::done : SecretServiceOutcome::unavailable;
}

}  // namespace trolvin
