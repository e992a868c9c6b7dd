#pragma once

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <expected>
#include <string>

namespace trolvin {

// avahi-client's functions for announcing the server and for finding the
// servers of other PCs. The library is loaded at run time, in the processes
// that announce or browse only: without it (or without the daemon) both go on
// without mDNS.
#define TROLVIN_AVAHI_COMMON_FUNCTIONS(X)                                                                    \
    X(avahi_threaded_poll_new) X(avahi_threaded_poll_get) X(avahi_threaded_poll_start)                   \
    X(avahi_threaded_poll_stop) X(avahi_threaded_poll_free) X(avahi_threaded_poll_lock)                   \
    X(avahi_threaded_poll_unlock) X(avahi_strerror) X(avahi_string_list_add) X(avahi_string_list_free)   \
    X(avahi_string_list_get_next) X(avahi_string_list_get_text) X(avahi_string_list_get_size)           \
    X(avahi_address_snprint)
#define TROLVIN_AVAHI_CLIENT_FUNCTIONS(X)                                                                    \
    X(avahi_client_new) X(avahi_client_free) X(avahi_client_errno) X(avahi_entry_group_new)               \
    X(avahi_entry_group_add_service_strlst) X(avahi_entry_group_commit) X(avahi_service_browser_new)     \
    X(avahi_service_browser_free) X(avahi_service_resolver_new) X(avahi_service_resolver_free)

struct Avahi {
#define TROLVIN_AVAHI_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_AVAHI_COMMON_FUNCTIONS(TROLVIN_AVAHI_MEMBER)
    TROLVIN_AVAHI_CLIENT_FUNCTIONS(TROLVIN_AVAHI_MEMBER)
#undef TROLVIN_AVAHI_MEMBER
};

// avahi-client, loaded once; or why it cannot be.
std::expected<const Avahi*, std::string> avahi();

}  // namespace trolvin
