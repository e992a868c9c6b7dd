/*
 * Checks which network announcements become listed inventories and how the list is written as
 * JSON. One test feeds the output of `service_announcement` into `found_inventory` and on into
 * `found_inventories_answer`; the other varies the input and looks only at whether it is accepted.
 */
#include "core/network/found_inventory.h"

#include <gtest/gtest.h>

#include "core/network/inventory_address.h"
#include "core/network/service_announcement.h"

namespace trolvin {
namespace {

const std::string kFingerprint = certificate_fingerprint_of("certificate");

TEST(FoundInventoryTest, WhatTheServerAnnouncesIsListed) {
    // Name, port and TXT records are passed on just as announced, so a format changed on one side
    // alone fails here. Only the address is given by hand.
    const ServiceAnnouncement announced = service_announcement("werkstatt-pc", 8442, kFingerprint);
    auto found = found_inventory(announced.name, "192.168.1.20", announced.port, announced.txt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Trolvin auf werkstatt-pc");
    EXPECT_EQ(found->address, "192.168.1.20");
    EXPECT_EQ(found->port, 8442);
    EXPECT_EQ(found->fingerprint, kFingerprint);
    // The answer is compared as text, so the order of the keys and the missing spaces count too.
    EXPECT_EQ(found_inventories_answer(true, {*found}),
              R"({"available":true,"found":[{"name":"Trolvin auf werkstatt-pc","address":"192.168.1.20","port":8442,"fingerprint":")" +
                  kFingerprint + R"("}]})");
    EXPECT_EQ(found_inventories_answer(false, {}), R"({"available":false,"found":[]})");
}

TEST(FoundInventoryTest, AnythingElseOnTheNetworkIsLeftOut) {
    // The valid records. Each refused case below departs from an accepted announcement in one
    // point, so that point must cause the refusal.
    const std::vector<std::string> txt = {"v=1", "fingerprint=" + kFingerprint};
    struct Case {
        const char* what;
        std::string name;
        std::string address;
        std::uint16_t port;
        std::vector<std::string> txt;
        bool listed;
    };
    // A DNS label holds at most 63 bytes, so 64 letters are one too many. The byte FF never occurs
    // in UTF-8. Two fingerprints are refused even when they are equal, while an unknown record
    // such as x=2 does no harm.
    const Case cases[] = {
        {"an IPv6 address", "Trolvin auf pc", "fe80::1", 8442, txt, true},
        {"a later TXT record", "Trolvin auf pc", "10.0.0.2", 8442, {"v=1", "fingerprint=" + kFingerprint, "x=2"}, true},
        {"no version", "Trolvin auf pc", "10.0.0.2", 8442, {"fingerprint=" + kFingerprint}, false},
        {"another version", "Trolvin auf pc", "10.0.0.2", 8442, {"v=2", "fingerprint=" + kFingerprint}, false},
        {"no fingerprint", "Trolvin auf pc", "10.0.0.2", 8442, {"v=1"}, false},
        {"a malformed fingerprint", "Trolvin auf pc", "10.0.0.2", 8442, {"v=1", "fingerprint=SHA256:00"}, false},
        {"two fingerprints", "Trolvin auf pc", "10.0.0.2", 8442, {"v=1", "fingerprint=" + kFingerprint, "fingerprint=" + kFingerprint}, false},
        {"port 0", "Trolvin auf pc", "10.0.0.2", 0, txt, false},
        {"a name address", "Trolvin auf pc", "pc.local", 8442, txt, false},
        {"no address", "Trolvin auf pc", "", 8442, txt, false},
        {"an empty name", "", "10.0.0.2", 8442, txt, false},
        {"a name beyond a label", std::string(64, 'a'), "10.0.0.2", 8442, txt, false},
        {"a name that is no UTF-8", "Trolvin \xff", "10.0.0.2", 8442, txt, false},
        {"a control character", "Trolvin\nauf pc", "10.0.0.2", 8442, txt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found_inventory(c.name, c.address, c.port, c.txt).has_value(), c.listed);
    }
}

}  // namespace
}  // namespace trolvin
