/*
 * Publishes the server on the local network from avahi's own thread and withdraws it when the
 * object goes. start builds poll, client and object in that order; the service itself is added
 * later by on_client_state, which reaches everything through the State pointer handed to the
 * client. A failure before the thread runs gives a null object, a later one just a diagnostic
 * line.
 */
#include "serve/mdns_announcement.h"

#include <fmt/format.h>

#include "core/network/avahi_library.h"
#include "core/support/diagnostics.h"

namespace trolvin::serve {

namespace {

void say_unannounced(std::string_view reason) {
    warn_line(fmt::format("Trolvin im Netzwerk: ohne mDNS-Ankündigung ({})", reason));
}

}  // namespace

struct MdnsAnnouncement::State {
    const Avahi& avahi;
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
    // The group doubles as the mark that the service was added, so a second running report adds
    // nothing.
    if (state != AVAHI_CLIENT_S_RUNNING || s->group != nullptr) return;
    // Uses the client passed in: inside avahi_client_new, s->client is still null.
    s->group = s->avahi.avahi_entry_group_new(client, nullptr, nullptr);
    if (s->group == nullptr) return;
    AvahiStringList* txt = nullptr;
    for (const std::string& record : s->service.txt) txt = s->avahi.avahi_string_list_add(txt, record.c_str());
    const int added = s->avahi.avahi_entry_group_add_service_strlst(
        s->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), s->service.name.c_str(),
        s->service.type.c_str(), nullptr, nullptr, s->service.port, txt);
    // The list stays ours after the call, so it is freed whether or not the service was added.
    s->avahi.avahi_string_list_free(txt);
    if (added < 0 || s->avahi.avahi_entry_group_commit(s->group) < 0) {
        say_unannounced(s->avahi.avahi_strerror(s->avahi.avahi_client_errno(client)));
    }
}

}  // namespace

MdnsAnnouncement::MdnsAnnouncement(std::unique_ptr<State> state) : state_(std::move(state)) {}

MdnsAnnouncement::~MdnsAnnouncement() {
    auto& avahi = state_->avahi;
    // Stopped first, so that no callback runs while the client is being freed.
    avahi.avahi_threaded_poll_stop(state_->poll);
    // Freeing the client frees its entry group and withdraws the service.
    avahi.avahi_client_free(state_->client);
    avahi.avahi_threaded_poll_free(state_->poll);
}

std::unique_ptr<MdnsAnnouncement> MdnsAnnouncement::start(const ServiceAnnouncement& service) {
    auto loaded = avahi();
    if (!loaded) {
        say_unannounced(loaded.error());
        return nullptr;
    }
    // On the heap because avahi keeps its address; moving the unique_ptr later leaves that address
    // valid.
    auto state = std::make_unique<State>(State{.avahi = **loaded, .service = service});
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
    // Started last: until then no second thread touches the state.
    if (avahi.avahi_threaded_poll_start(state->poll) < 0) {
        say_unannounced("avahi_threaded_poll_start");
        avahi.avahi_client_free(state->client);
        avahi.avahi_threaded_poll_free(state->poll);
        return nullptr;
    }
    return std::unique_ptr<MdnsAnnouncement>(new MdnsAnnouncement(std::move(state)));
}

}  // namespace trolvin::serve
