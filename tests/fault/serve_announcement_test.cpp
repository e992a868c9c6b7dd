// Serving on a machine without an avahi daemon (as in CI): one line says the
// inventory is not announced, and it is served all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "served_inventory.h"

namespace trolvin::testing {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(ServeAnnouncementTest, WithoutAnAvahiDaemonOneLineSaysSoAndServingGoesOn) {
    if (std::filesystem::exists("/run/avahi-daemon/socket")) GTEST_SKIP() << "an avahi daemon runs here";
    ProgramHome home;
    auto served = ServedInventory::start(home);
    ASSERT_TRUE(served) << served.error();
    {
        HttpsClient client(**served);
        auto page = client.get("/");
        ASSERT_TRUE(page) << page.error();
        EXPECT_EQ(page->status, 200);
    }
    const std::string log = (*served)->stop_and_read_log();
    EXPECT_EQ(occurrences(log, "Trolvin im Netzwerk: ohne mDNS-Ankündigung"), 1u) << log;
}

}  // namespace
}  // namespace trolvin::testing
