/*
 * Searches the local network for announced inventories through Avahi and answers with those found
 * so far. The first found_answer() starts Avahi's poll thread; there on_browsed() opens a resolver
 * for each new service and on_resolved() stores the usable replies in `found`. Later calls only
 * copy that map, under the mutex both callbacks take to change it, so no answer waits for the
 * network.
 */
#include "shell/inventory_browser.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "core/network/avahi_library.h"
#include "core/network/found_inventory.h"
#include "core/network/service_announcement.h"
#include "core/support/diagnostics.h"

namespace trolvin::shell {

using InstanceKey = std::tuple<AvahiIfIndex, AvahiProtocol, std::string>;

struct InventoryBrowser::State {
    bool started = false;
    bool available = false;
    const Avahi* avahi = nullptr;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    std::mutex mutex;  // guards `found`: avahi's thread writes, the window reads
    std::map<InstanceKey, FoundInventory> found;
};

namespace {

using State = InventoryBrowser::State;

// Bounded: a network announcing more is not listed further.
constexpr std::size_t kMaxFound = 64;
constexpr std::size_t kMaxTxtRecords = 16;

void on_resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                 AvahiResolverEvent event, const char* name, const char*, const char*, const char*,
                 const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* data) {
    auto* s = static_cast<State*>(data);
    if (event == AVAHI_RESOLVER_FOUND && name != nullptr && address != nullptr) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        s->avahi->avahi_address_snprint(text, sizeof text, address);
        std::vector<std::string> records;
        // Stops after 16 records and ignores the rest. Each is built from pointer and size because
        // TXT data may contain NUL bytes.
        for (AvahiStringList* at = txt; at != nullptr && records.size() < kMaxTxtRecords;
             at = s->avahi->avahi_string_list_get_next(at)) {
            records.emplace_back(reinterpret_cast<const char*>(s->avahi->avahi_string_list_get_text(at)),
                                 s->avahi->avahi_string_list_get_size(at));
        }
        if (auto found = found_inventory(name, text, port, records)) {
            std::lock_guard lock(s->mutex);
            // The key includes interface and protocol, so one name seen over both IPv4 and IPv6
            // takes two of the 64 places.
            if (s->found.size() < kMaxFound) s->found.insert_or_assign({interface, protocol, name}, std::move(*found));
        }
    }
    // A resolver keeps reporting until it is freed; freeing it after its first event, found or
    // failed, makes each lookup a single one.
    s->avahi->avahi_service_resolver_free(resolver);
}

void on_browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
    auto* s = static_cast<State*>(data);
    // Events about the browser itself, such as the end of the cached entries, carry no name.
    if (name == nullptr) return;
    if (event == AVAHI_BROWSER_NEW) {
        // The pointer is not kept: on_resolved frees the resolver, or the client does if no reply
        // came before stop().
        s->avahi->avahi_service_resolver_new(s->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                             static_cast<AvahiLookupFlags>(0), on_resolved, s);
    } else if (event == AVAHI_BROWSER_REMOVE) {
        std::lock_guard lock(s->mutex);
        s->found.erase({interface, protocol, name});
    }
}

void on_client_state(AvahiClient*, AvahiClientState, void*) {}

// The order matters: stopping the poll ends its thread, so no callback can run while the client is
// freed, and the client goes before the poll it is built on. The null checks let start() call this
// when only the poll exists.
void stop(State& s) {
    if (s.poll != nullptr) s.avahi->avahi_threaded_poll_stop(s.poll);
    // Freeing the client frees its browser and resolvers.
    if (s.client != nullptr) s.avahi->avahi_client_free(s.client);
    if (s.poll != nullptr) s.avahi->avahi_threaded_poll_free(s.poll);
    s.poll = nullptr;
    s.client = nullptr;
}

bool start(State& s) {
    auto loaded = avahi();
    if (!loaded) {
        warn_line("Trolvin im Netzwerk: ohne mDNS-Suche (" + loaded.error() + ")");
        return false;
    }
    s.avahi = *loaded;
    s.poll = s.avahi->avahi_threaded_poll_new();
    if (s.poll == nullptr) return false;
    int error = 0;
    s.client = s.avahi->avahi_client_new(s.avahi->avahi_threaded_poll_get(s.poll), static_cast<AvahiClientFlags>(0),
                                         on_client_state, &s, &error);
    if (s.client != nullptr) {
        s.browser = s.avahi->avahi_service_browser_new(s.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kTrolvinServiceType,
                                                       nullptr, static_cast<AvahiLookupFlags>(0), on_browsed, &s);
    }
    // The thread starts last, so on_browsed finds `client` already set. Without a client the
    // reason is in `error`, otherwise in the client's own errno.
    if (s.client == nullptr || s.browser == nullptr || s.avahi->avahi_threaded_poll_start(s.poll) < 0) {
        warn_line(std::string("Trolvin im Netzwerk: ohne mDNS-Suche (") +
                  s.avahi->avahi_strerror(s.client != nullptr ? s.avahi->avahi_client_errno(s.client) : error) + ")");
        stop(s);
        return false;
    }
    return true;
}

}  // namespace

InventoryBrowser::InventoryBrowser() : state_(std::make_unique<State>()) {}

InventoryBrowser::~InventoryBrowser() {
    // A failed start() has already cleaned up and left `available` false.
    if (state_->available) stop(*state_);
}

std::string InventoryBrowser::found_answer() {
    if (!state_->started) {
        // Set before the attempt, so a failed start is not repeated: later calls answer with
        // `available` false and an empty list.
        state_->started = true;
        state_->available = start(*state_);
    }
    std::vector<FoundInventory> found;
    {
        // Entries are copied under the lock and the answer is built after it, so Avahi's thread is
        // held up only briefly.
        std::lock_guard lock(state_->mutex);
        for (const auto& [key, one] : state_->found) found.push_back(one);
    }
    return found_inventories_answer(state_->available, found);
}

}  // namespace trolvin::shell
