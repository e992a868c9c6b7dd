/*
 * Builds a fuller CREATE TABLE text by scanning the given one for its column names and for the
 * place where its columns end, then splicing in the layout's added columns that it lacks.
 * read_column_list does the scan; whole_table does the comparison and the splice. An end of npos
 * tells the second that the first found no readable list, and the text is then given back
 * unchanged.
 */
#include "core/storage/whole_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/storage/layout_steps.h"

namespace trolvin {

namespace {

bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first word of a definition: a column's name, or a table constraint's keyword.
std::string_view first_word(std::string_view item) {
    std::size_t begin = 0;
    while (begin < item.size() && is_space(item[begin])) ++begin;
    // Stopping at '(' as well as at white space makes "UNIQUE(a, b)" give "UNIQUE".
    std::size_t end = begin;
    while (end < item.size() && !is_space(item[end]) && item[end] != '(') ++end;
    return item.substr(begin, end - begin);
}

bool starts_a_constraint(std::string_view word) {
    constexpr std::array<std::string_view, 5> kKeywords = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
    return std::any_of(kKeywords.begin(), kKeywords.end(), [&](std::string_view k) { return same_word(word, k); });
}

// Where the column list ends, and the names it declares.
struct ColumnList {
    std::size_t end = std::string_view::npos;
    std::vector<std::string_view> names;
};

ColumnList read_column_list(std::string_view create) {
    ColumnList list;
    const std::size_t open = create.find('(');
    if (open == std::string_view::npos) return list;
    int depth = 1;
    std::size_t item_begin = open + 1;
    for (std::size_t at = open + 1; at < create.size(); ++at) {
        const char c = create[at];
        // Quoted text is jumped over, so a comma or parenthesis in a default value does not count
        // as structure. A doubled quote, as in 'it''s', reads as two quoted runs side by side.
        if (c == '\'' || c == '"') {
            const std::size_t closing = create.find(c, at + 1);
            if (closing == std::string_view::npos) return ColumnList{};
            at = closing;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' || (c == ',' && depth == 1)) {
            // Only the ')' that brings depth to 0 ends the list. In "price NUMERIC(10, 2), note
            // TEXT" the comma after 10 stands at depth 2 and is passed over; the one after the
            // inner ')' ends the column price.
            if (c == ')' && --depth > 0) continue;
            const std::string_view word = first_word(create.substr(item_begin, at - item_begin));
            if (starts_a_constraint(word)) {
                list.end = item_begin - 1;  // the comma before the first constraint
                return list;
            }
            list.names.push_back(word);
            if (c == ')') {
                // Stepping back over the white space puts new columns right after the last
                // definition and leaves that space ahead of the ')'.
                list.end = at;
                while (list.end > open && is_space(create[list.end - 1])) --list.end;
                return list;
            }
            item_begin = at + 1;
        }
    }
    return ColumnList{};
}

}  // namespace

std::string whole_table(std::string_view table, std::string_view create) {
    const ColumnList columns = read_column_list(create);
    if (columns.end == std::string_view::npos) return std::string(create);
    std::string added;
    const auto add = [&](const layout::AddedColumn& column) {
        if (column.table != table) return;
        const bool declared = std::any_of(columns.names.begin(), columns.names.end(),
                                          [&](std::string_view name) { return same_word(name, column.column); });
        if (declared) return;
        // Each added column brings its own leading comma, so the splice fits both before the
        // closing ')' and before the comma of the first constraint.
        added += ",\n    ";
        added += column.column;
        added += ' ';
        added += column.definition;
    };
    for (const layout::AddedColumn& column : layout::kLegacyColumns) add(column);
    for (const layout::AddedColumn& column : layout::kSeedKeyColumns) add(column);
    for (const layout::AddedColumn& column : layout::kAddedColumns) add(column);
    std::string whole(create.substr(0, columns.end));
    whole += added;
    whole += create.substr(columns.end);
    return whole;
}

}  // namespace trolvin
