/*
 * Holds the sources to the code map in docs/architecture.md: each matching table row becomes a
 * unit with the units it may include, and every quoted include that crosses units is looked up
 * there. The second test walks only the rows, so a folder without one would go unchecked; the
 * first test closes that gap for the folders directly below src/core and four fixed units. Both
 * demand a minimum count, so a table or include pattern that matches nothing cannot pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = TROLVIN_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error; the minimum counts in the
// tests catch that for the map.
std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a row of the map allows: units for every file of its folder, and units
// for one file named in the cell ("`init_database.cpp` also `catalogue`").
struct Allowed {
    std::set<std::string> units;
    // Keyed by the bare file name, so files of the same name in nested folders of one unit share
    // an entry.
    std::map<std::string, std::set<std::string>> by_file;
};

std::vector<std::string> core_folders() {
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kRoot / "src/core")) {
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    }
    return folders;
}

// A row's unit: "core/storage", "cli", "main.cpp". An include's unit is its
// folder below src/ ("core/json/json_strict.h" → "core/json").
std::string unit_of_include(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return {};
    const std::string first = path.substr(0, slash);
    if (first != "core") return first;
    const auto second = path.find('/', slash + 1);
    // A header directly in core/ has no second slash and yields an empty unit, which the caller
    // skips like an include without a folder.
    return second == std::string::npos ? std::string() : path.substr(0, second);
}

// The code map's table, docs/architecture.md: "| `src/…` | owns | may include |".
std::map<std::string, Allowed> map_table() {
    std::map<std::string, Allowed> rows;
    // The greedy middle swallows the inner cells, and the last group admits no bar, so match[2] is
    // the final cell.
    const std::regex row(R"(^\| `src/([^`]+)` \|.*\| ([^|]*) \|$)");
    const std::regex token("`([^`]+)`");
    const std::vector<std::string> folders = core_folders();
    std::istringstream lines(text_of(kRoot / "docs/architecture.md"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        std::string unit = match[1];
        if (unit.ends_with('/')) unit.pop_back();
        const bool in_core = unit.starts_with("core/");
        Allowed& allowed = rows[unit];
        // Tokens go to the whole folder until a file name turns this pointer to that file's set;
        // every later token of the cell lands there, up to the next file name.
        std::set<std::string>* into = &allowed.units;
        const std::string cell = match[2];
        for (std::sregex_iterator it(cell.begin(), cell.end(), token), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (name.ends_with(".cpp") || name.ends_with(".h")) {
                into = &allowed.by_file[name];
            } else if (name == "core") {
                for (const std::string& folder : folders) into->insert("core/" + folder);
            } else if (in_core && std::find(folders.begin(), folders.end(), name) != folders.end()) {
                // Short names work only in rows of the core: there `json` becomes "core/json",
                // elsewhere it would stay "json".
                into->insert("core/" + name);
            } else {
                into->insert(name);
            }
        }
    }
    return rows;
}

std::vector<fs::path> sources_of(const std::string& unit) {
    const fs::path place = kRoot / "src" / unit;
    // A unit such as main.cpp is itself a file. A row whose path does not exist makes the
    // directory iterator below throw, failing the test.
    if (fs::is_regular_file(place)) return {place};
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(place)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
    }
    return files;
}

TEST(IncludeArrows, EveryFolderOfTheCoreHasARowInTheMap) {
    const auto rows = map_table();
    ASSERT_GT(rows.size(), 10u) << "the code map's table was not found";
    for (const std::string& folder : core_folders()) EXPECT_TRUE(rows.contains("core/" + folder)) << folder;
    for (const char* unit : {"cli", "shell", "platform", "main.cpp"}) EXPECT_TRUE(rows.contains(unit)) << unit;
}

// An include the map's "may include" column does not allow is an arrow the map
// hides, or one pointing the wrong way.
TEST(IncludeArrows, EveryIncludeIsAnArrowTheMapAllows) {
    const std::regex include(R"re(#include "([^"]+)")re");
    std::size_t seen = 0;
    for (const auto& [unit, allowed] : map_table()) {
        for (const fs::path& file : sources_of(unit)) {
            const std::string text = text_of(file);
            const auto own = allowed.by_file.find(file.filename().string());
            for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
                const std::string target = unit_of_include((*it)[1]);
                if (target.empty() || target == unit) continue;
                ++seen;
                const bool allowed_here = allowed.units.contains(target) ||
                                          (own != allowed.by_file.end() && own->second.contains(target));
                EXPECT_TRUE(allowed_here) << fs::relative(file, kRoot).string() << " includes " << (*it)[1]
                                          << ": the map does not allow " << unit << " → " << target;
            }
        }
    }
    EXPECT_GT(seen, 100u) << "the sources' includes were not found";
}

}  // namespace
