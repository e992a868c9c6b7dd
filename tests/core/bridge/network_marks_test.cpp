#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/bridge/command_table.h"

namespace trolvin::testing {
namespace {

// Commands that name a path, back up or restore, manage the device tokens:
// nothing another device may reach.
TEST(NetworkMarks, OwnerOnlyCommandsAreNotOffered) {
    for (const char* command :
         {"read_print_file", "export_spools", "export_prints", "export_journal", "import_spools", "manual_migrate_json",
          "create_manual_backup", "get_backup_dir_path", "list_backups", "restore_backup", "create_device_token",
          "get_device_tokens", "revoke_device_token"}) {
        const CommandEntry* entry = find_command(command);
        ASSERT_NE(entry, nullptr) << command;
        EXPECT_EQ(entry->network.value, OverNetwork::not_offered) << command;
    }
}

TEST(NetworkMarks, EveryCommandThePageMayNotCallIsNotOfferedEither) {
    for (const CommandEntry& entry : command_table()) {
        if (!entry.page_may_call) EXPECT_EQ(entry.network.value, OverNetwork::not_offered) << entry.name;
    }
}

// The commands that change the inventory need a token that may write; a
// reader's token reaches only those that read.
TEST(NetworkMarks, ChangesNeedWriteAccess) {
    const std::set<std::string> writes = {"save_spool", "delete_spool", "weigh_spool", "set_remaining",
                                          "record_print", "update_print", "delete_print", "save_project",
                                          "delete_project", "set_stock", "duplicate_spool", "set_min_stock",
                                          "save_custom_template", "delete_custom_template", "set_slot_spool"};
    for (const std::string& command : writes) {
        const CommandEntry* entry = find_command(command);
        ASSERT_NE(entry, nullptr) << command;
        EXPECT_EQ(entry->network.value, OverNetwork::writes) << command;
    }
    for (const CommandEntry& entry : command_table()) {
        if (entry.network.value == OverNetwork::reads) {
            EXPECT_TRUE(entry.name.starts_with("get_") || entry.name.starts_with("search_") || entry.name == "greet")
                << entry.name << " is offered to readers";
        }
    }
}

// The phone's card names the slot a spool is in and loads it into one.
TEST(NetworkMarks, APhoneReadsThePrintersSlots) {
    const CommandEntry* entry = find_command("get_printers");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->network.value, OverNetwork::reads);
}

}  // namespace
}  // namespace trolvin::testing
