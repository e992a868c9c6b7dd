#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace trolvin::platform {

// The per-user folders the data directory and the roaming database live under.
std::expected<std::filesystem::path, std::string> local_app_data_folder();
std::expected<std::filesystem::path, std::string> roaming_app_data_folder();

}  // namespace trolvin::platform
