/*
 * Builds service announcements from a host name, port and fingerprint and checks the resulting
 * name, type, port and TXT entries. The parameterised test covers the name alone, with hosts that
 * are short, empty or too long; the plain test covers the remaining fields.
 */
#include "core/network/service_announcement.h"

#include <gtest/gtest.h>

#include <string>

namespace trolvin {
namespace {

struct AnnouncedName {
    std::string host;
    std::string name;
};

class ServiceAnnouncementNameTest : public ::testing::TestWithParam<AnnouncedName> {};

TEST_P(ServiceAnnouncementNameTest, NamesTheHostWithinOneLabel) {
    const auto announced = service_announcement(GetParam().host, 8442, "SHA256:AB:CD");
    EXPECT_EQ(announced.name, GetParam().name);
    // A DNS label holds at most 63 bytes. `Trolvin auf ` takes 12 of them, which leaves 51 for the
    // host.
    EXPECT_LE(announced.name.size(), 63u);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ServiceAnnouncementNameTest,
    ::testing::Values(AnnouncedName{"werkstatt", "Trolvin auf werkstatt"},
                      AnnouncedName{"", "Trolvin auf localhost"},
                      // 51 bytes are left for the host: cut there.
                      AnnouncedName{std::string(60, 'a'), "Trolvin auf " + std::string(51, 'a')},
                      // "ä" is two bytes; byte 51 would end inside one, so the cut falls before it.
                      AnnouncedName{std::string(50, 'a') + "äbc", "Trolvin auf " + std::string(50, 'a')},
                      AnnouncedName{std::string(49, 'a') + "äbc", "Trolvin auf " + std::string(49, 'a') + "ä"}));

TEST(ServiceAnnouncementTest, CarriesTypePortAndTheFingerprintToPin) {
    const auto announced = service_announcement("werkstatt", 9443, "SHA256:B7:BE");
    EXPECT_EQ(announced.type, "_trolvin._tcp");
    EXPECT_EQ(announced.port, 9443);
    // Comparing whole vectors also fixes the order of the entries and rules out further ones.
    EXPECT_EQ(announced.txt, (std::vector<std::string>{"v=1", "fingerprint=SHA256:B7:BE"}));
}

}  // namespace
}  // namespace trolvin
