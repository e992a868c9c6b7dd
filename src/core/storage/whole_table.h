#pragma once

#include <string>
#include <string_view>

namespace trolvin {

// The CREATE TABLE text `create` of `table` with every column the start-up
// steps add to that table (layout_steps.h) and the text does not declare yet,
// in the order the steps add them, after its last column (before its table
// constraints), where ALTER TABLE … ADD COLUMN would put them. A start that
// creates the table thus creates it whole, and each step's ALTER then finds its
// column there: every ALTER that adds one makes SQLite read and check the whole
// schema again. Both texts are the layout's own constants, never input.
std::string whole_table(std::string_view table, std::string_view create);

}  // namespace trolvin
