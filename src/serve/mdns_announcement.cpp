#include "serve/mdns_announcement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <fmt/format.h>

#include <expected>

#include "core/support/diagnostics.h"
#include "platform/shared_library.h"

namespace trolvin::serve {

namespace {

#define TROLVIN_AVAHI_COMMON_FUNCTIONS(X) \
    X(avahi_threaded_poll_new)            \
    X(avahi_threaded_poll_get)            \
    X(avahi_threaded_poll_start)          \
    X(avahi_threaded_poll_stop)           \
    X(avahi_threaded_poll_free)           \
    X(avahi_strerror)
#define TROLVIN_AVAHI_CLIENT_FUNCTIONS(X) \
    X(avahi_client_new)                   \
    X(avahi_client_free)                  \
    X(avahi_client_errno)                 \
    X(avahi_entry_group_new)              \
    X(avahi_entry_group_add_service_strlst) \
    X(avahi_entry_group_commit)

struct Avahi {
#define TROLVIN_AVAHI_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_AVAHI_COMMON_FUNCTIONS(TROLVIN_AVAHI_MEMBER)
    TROLVIN_AVAHI_CLIENT_FUNCTIONS(TROLVIN_AVAHI_MEMBER)
#undef TROLVIN_AVAHI_MEMBER
    decltype(&::avahi_string_list_add) string_list_add = nullptr;
    decltype(&::avahi_string_list_free) string_list_free = nullptr;
};

std::expected<Avahi, std::string> load_avahi() {
    auto common = platform::SharedLibrary::open("libavahi-common.so.3");
    if (!common) return std::unexpected(common.error());
    auto client = platform::SharedLibrary::open("libavahi-client.so.3");
    if (!client) return std::unexpected(client.error());
    Avahi avahi;
#define TROLVIN_AVAHI_RESOLVE_IN(library, name)                                       \
    avahi.name = reinterpret_cast<decltype(avahi.name)>(library->symbol(#name));     \
    if (avahi.name == nullptr) return std::unexpected(#name " fehlt");
#define TROLVIN_AVAHI_RESOLVE_COMMON(name) TROLVIN_AVAHI_RESOLVE_IN(common, name)
#define TROLVIN_AVAHI_RESOLVE_CLIENT(name) TROLVIN_AVAHI_RESOLVE_IN(client, name)
    TROLVIN_AVAHI_COMMON_FUNCTIONS(TROLVIN_AVAHI_RESOLVE_COMMON)
    TROLVIN_AVAHI_CLIENT_FUNCTIONS(TROLVIN_AVAHI_RESOLVE_CLIENT)
#undef TROLVIN_AVAHI_RESOLVE_CLIENT
#undef TROLVIN_AVAHI_RESOLVE_COMMON
#undef TROLVIN_AVAHI_RESOLVE_IN
    avahi.string_list_add = reinterpret_cast<decltype(avahi.string_list_add)>(common->symbol("avahi_string_list_add"));
    avahi.string_list_free = reinterpret_cast<decltype(avahi.string_list_free)>(common->symbol("avahi_string_list_free"));
    if (avahi.string_list_add == nullptr || avahi.string_list_free == nullptr) {
        return std::unexpected("avahi_string_list fehlt");
    }
    return avahi;
}

void say_unannounced(std::string_view reason) {
    warn_line(fmt::format("Trolvin im Netzwerk: ohne mDNS-Ankündigung ({})", reason));
}

}  // namespace

struct MdnsAnnouncement::State {
    Avahi avahi;
    ServiceAnnouncement service;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
};

namespace {

// Runs on avahi's own thread (and once inside avahi_client_new): the service
// is added once the daemon is ready.
void on_client_state(AvahiClient* client, AvahiClientState state, void* data) {
    auto* s = static_cast<MdnsAnnouncement::State*>(data);
    if (state != AVAHI_CLIENT_S_RUNNING || s->group != nullptr) return;
    s->group = s->avahi.avahi_entry_group_new(client, nullptr, nullptr);
    if (s->group == nullptr) return;
    AvahiStringList* txt = nullptr;
    for (const std::string& record : s->service.txt) txt = s->avahi.string_list_add(txt, record.c_str());
    const int added = s->avahi.avahi_entry_group_add_service_strlst(
        s->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), s->service.name.c_str(),
        s->service.type.c_str(), nullptr, nullptr, s->service.port, txt);
    s->avahi.string_list_free(txt);
    if (added < 0 || s->avahi.avahi_entry_group_commit(s->group) < 0) {
        say_unannounced(s->avahi.avahi_strerror(s->avahi.avahi_client_errno(client)));
    }
}

}  // namespace

MdnsAnnouncement::MdnsAnnouncement(std::unique_ptr<State> state) : state_(std::move(state)) {}

MdnsAnnouncement::~MdnsAnnouncement() {
    auto& avahi = state_->avahi;
    avahi.avahi_threaded_poll_stop(state_->poll);
    // Freeing the client frees its entry group and withdraws the service.
    avahi.avahi_client_free(state_->client);
    avahi.avahi_threaded_poll_free(state_->poll);
}

std::unique_ptr<MdnsAnnouncement> MdnsAnnouncement::start(const ServiceAnnouncement& service) {
    static const std::expected<Avahi, std::string> loaded = load_avahi();
    if (!loaded) {
        say_unannounced(loaded.error());
        return nullptr;
    }
    auto state = std::make_unique<State>(State{.avahi = *loaded, .service = service});
    auto& avahi = state->avahi;
    state->poll = avahi.avahi_threaded_poll_new();
    if (state->poll == nullptr) {
        say_unannounced("avahi_threaded_poll_new");
        return nullptr;
    }
    int error = 0;
    state->client = avahi.avahi_client_new(avahi.avahi_threaded_poll_get(state->poll), static_cast<AvahiClientFlags>(0),
                                           on_client_state, state.get(), &error);
    if (state->client == nullptr) {
        say_unannounced(avahi.avahi_strerror(error));
        avahi.avahi_threaded_poll_free(state->poll);
        return nullptr;
    }
    if (avahi.avahi_threaded_poll_start(state->poll) < 0) {
        say_unannounced("avahi_threaded_poll_start");
        avahi.avahi_client_free(state->client);
        avahi.avahi_threaded_poll_free(state->poll);
        return nullptr;
    }
    return std::unique_ptr<MdnsAnnouncement>(new MdnsAnnouncement(std::move(state)));
}

}  // namespace trolvin::serve
