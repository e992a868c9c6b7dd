/*
 * Runs the monitor service calls against a shell script that plays systemctl, found through the
 * environment variable TROLVIN_SYSTEMCTL. The script's memory is a set of marker files in the
 * temporary directory: tests create `installed` or `broken`, the enable and disable commands
 * create and remove `enabled`, and each call is appended to `calls` for the checks.
 */
#include "core/printers/monitor_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// A stand-in for `systemctl --user` that keeps the unit's state in files
// beside it and records every call.
class MonitorServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        script_ = dir_.path() / "systemctl";
        // Finds its marker files beside itself, so it must be written into the test's own
        // directory. It exits with 3 without `--user` and 4 for an unknown command, and it needs
        // the execute bit set below to be started as a program.
        write_file(script_, R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
[ "$1" = "--user" ] || exit 3
case "$2" in
  show)
    [ -f "$here/broken" ] && exit 1
    if [ -f "$here/installed" ]; then echo LoadState=loaded; else echo LoadState=not-found; fi
    if [ -f "$here/enabled" ]; then echo UnitFileState=enabled; echo ActiveState=active;
    else echo UnitFileState=disabled; echo ActiveState=inactive; fi ;;
  enable) touch "$here/enabled" ;;
  disable) rm -f "$here/enabled" ;;
  *) exit 4 ;;
esac
)");
        ::chmod(script_.c_str(), 0700);
        ::setenv("TROLVIN_SYSTEMCTL", script_.c_str(), 1);
    }
    // The variable belongs to the whole process and would otherwise point later tests at this
    // test's script.
    void TearDown() override { ::unsetenv("TROLVIN_SYSTEMCTL"); }

    void touch(const char* name) { write_file(dir_.path() / name, ""); }
    std::string calls() { return read_file(dir_.path() / "calls"); }

    TempDir dir_;
    std::filesystem::path script_;
};

TEST_F(MonitorServiceTest, TheUnitIsEnabledAndDisabledNowThroughSystemctl) {
    touch("installed");
    auto before = get_monitor_service();
    ASSERT_TRUE(before) << before.error();
    EXPECT_TRUE(before->installed);
    EXPECT_FALSE(before->enabled);
    EXPECT_FALSE(before->active);

    auto on = set_monitor_service(true);
    ASSERT_TRUE(on) << on.error();
    EXPECT_TRUE(on->enabled);
    EXPECT_TRUE(on->active);
    EXPECT_NE(calls().find("--user enable --now trolvin-monitor.service"), std::string::npos) << calls();

    auto off = set_monitor_service(false);
    ASSERT_TRUE(off) << off.error();
    EXPECT_FALSE(off->enabled);
    EXPECT_NE(calls().find("--user disable --now trolvin-monitor.service"), std::string::npos) << calls();
}

TEST_F(MonitorServiceTest, AMissingUnitOrAFailingSystemctlIsAnError) {
    auto absent = get_monitor_service();
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_FALSE(absent->installed);
    auto refused = set_monitor_service(true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Der Hintergrunddienst trolvin-monitor.service ist nicht installiert");
    // The refusal must come before systemctl is asked to change anything; the script would have
    // enabled the unit.
    EXPECT_EQ(calls().find("enable"), std::string::npos);

    touch("broken");
    auto broken = get_monitor_service();
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Der Hintergrunddienst lässt sich nicht abfragen (systemctl --user)");
}

}  // namespace
}  // namespace trolvin::testing
