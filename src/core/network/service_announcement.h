#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trolvin {

inline constexpr char kTrolvinServiceType[] = "_trolvin._tcp";

// What the server announces on the local network, so a second PC finds it.
struct ServiceAnnouncement {
    std::string name;              // the instance name a browser lists
    std::string type;              // kTrolvinServiceType
    std::uint16_t port = 0;
    std::vector<std::string> txt;  // "key=value" records
};

// The announcement for this host serving on `port` with that certificate:
// its fingerprint in the TXT records lets a client pin it before pairing.
// DNS-SD limits a label to 63 bytes, so a long host name is cut on a
// character boundary.
ServiceAnnouncement service_announcement(std::string_view host, std::uint16_t port, std::string_view fingerprint);

}  // namespace trolvin
