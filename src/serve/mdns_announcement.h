#pragma once

#include <memory>

#include "core/network/service_announcement.h"

namespace trolvin::serve {

// The service announced through the avahi daemon while this object lives.
// avahi-client is loaded at run time: without it or without a daemon one
// diagnostic line says so and serving goes on unannounced.
class MdnsAnnouncement {
public:
    static std::unique_ptr<MdnsAnnouncement> start(const ServiceAnnouncement& service);
    ~MdnsAnnouncement();

    struct State;

private:
    explicit MdnsAnnouncement(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace trolvin::serve
