/*
 * Answers one window of the material table, a range of rows after filter, sort and optional
 * grouping, as JSON text. get_spool_rows_answer runs a WindowReader inside one transaction: list()
 * pages through spools in SQL, while groups() walks the whole sorted list of groups, kept between
 * questions, and reads members just for open groups that reach into the window. Both write rows
 * into a shared JSON array and set the counts that answer() puts in front of it, so answer() comes
 * last. The other two public functions read the sort and the grouping out of a request.
 */
#include "core/inventory/spool_table_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

#include "core/inventory/filament_key.h"
#include "core/inventory/grams.h"
#include "core/inventory/spool_groups_cache.h"
#include "core/inventory/spool_record.h"
#include "core/inventory/spool_table_functions.h"
#include "core/json/json_fields.h"
#include "core/json/json_text_writer.h"
#include "core/records/colors_text.h"
#include "core/records/older_layout.h"
#include "core/storage/change_token.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"

namespace trolvin {

namespace {

constexpr auto kSpoolColumns =
    sql_text([](SqlBuilder& sql) { write_columns<AllColumns>(sql, kSpoolTable.record, false); });
constexpr auto kFilamentKey = sql_text([](SqlBuilder& sql) { write_filament_key(sql); });

// ?1: the filter's text, NULL for none; ?6: the one place kept, NULL for every place.
constexpr std::string_view kFilter =
    "((?1 IS NULL OR spool_matches(?1, name_en, manufacturer, material, color_name_en, color_name_de, color_code, "
    "location, id)) AND (?6 IS NULL OR location = ?6))";

// A spool's place as the page groups by it (placeKey): blanks are no place.
constexpr std::string_view kPlaceKey = "CASE WHEN page_blank(location) THEN '' ELSE location END";

// The group queries compute gkey with these same expressions, so a key read from them finds its
// own members when spool_rows_sql compares against ?4.
std::string_view group_key(SpoolGrouping grouping) {
    return grouping == SpoolGrouping::place ? kPlaceKey : kFilamentKey.view();
}

// Null for an unknown key. The SQL builders below dereference the result unchecked, so
// get_spool_rows_answer turns such a key away first.
const SpoolSortKey* find_sort_key(std::string_view key) {
    const auto found = std::find_if(kSpoolSortKeys.begin(), kSpoolSortKeys.end(),
                                    [&](const SpoolSortKey& sort) { return sort.key == key; });
    return found == kSpoolSortKeys.end() ? nullptr : &*found;
}

// The page's order (sortSpools): texts by UTF-16 code units, numbers as
// numbers, a weight the page reads as null (not finite) before every number;
// descending turns only the chosen column round. Equal values keep the order
// of get_spools (maker, label, then the order rows are stored in).
std::string order_by(const SpoolSortKey& sort, bool descending) {
    const std::string_view dir = descending ? " DESC" : "";
    std::string order;
    switch (sort.order) {
        case SortOrder::number:
            // 9e999 is beyond a double and reads as infinity, so the first term is 1 for finite
            // numbers, 0 for infinite ones and NULL for NULL. Ascending, the weights 5, infinity,
            // 2 come out as infinity, 2, 5; descending as 5, 2, infinity.
            order = fmt::format("({0} > -9e999 AND {0} < 9e999){1}, {0}{1}", sort.value, dir);
            break;
        case SortOrder::whole:
            order = fmt::format("{}{}", sort.value, dir);
            break;
        case SortOrder::text:
            order = fmt::format("{} COLLATE UTF16_ORDER{}", sort.value, dir);
            break;
    }
    // These tie-breakers take no direction. With id last, spools equal in everything else still
    // have one fixed order, so neighbouring windows of unchanged data neither repeat nor skip a
    // spool.
    return order + ", manufacturer, name_en, id";
}

// ?2 limit, ?3 offset; members of one group also ?4, the filament key.
std::string spool_rows_sql(const SpoolTableView& view, bool members) {
    return fmt::format("SELECT {} FROM spools WHERE {}{} ORDER BY {} LIMIT ?2 OFFSET ?3", kSpoolColumns.view(), kFilter,
                       members ? fmt::format(" AND {} = ?4", group_key(view.group_by)) : std::string(),
                       order_by(*find_sort_key(view.sort.key), view.sort.descending));
}

// Every spool, and those the filter keeps.
std::string count_sql() { return fmt::format("SELECT count(*), coalesce(sum({}), 0) FROM spools", kFilter); }
// Two columns, so that count() reads both statements alike; it has no parameters, so bind_filter
// is not called for it.
constexpr char kCountAllSql[] = "SELECT count(*), count(*) FROM spools";

// One row per filament, in the order of its first member (groupSpools): key,
// first member's order key, members, the fields of the key, the first
// member's colours, the sums, the distinct non-blank places and the highest
// of them. ?5: 1 for descending. Each group's place is its least order key,
// so the rows need no numbering (a window function would sort them all first).
std::string filament_groups_sql(const SpoolTableView& view) {
    // Columns are read by position in sorted_groups and group_text, so a change here must be made
    // there too. With min() and max() in one query, SQLite does not tie bare columns to the least
    // row; the colours are therefore picked with earliest(), while the bare columns are fields of
    // the key. ORDER BY 2 has no DESC, as order_key is given the direction through ?5.
    return fmt::format(
        "SELECT gkey, min(k), count(*), manufacturer, material, color_name_en, color_name_de, code, color, "
        "earliest(k, colors), ordered_sum(k, weight_remaining), ordered_sum(k, weight_total), "
        "sum(in_stock_spools), sum(in_stock_refills), "
        "count(DISTINCT CASE WHEN NOT page_blank(location) THEN location END), "
        "max(CASE WHEN NOT page_blank(location) THEN location END) "
        "FROM (SELECT {} AS gkey, order_key(?5, {}, manufacturer, name_en, id) AS k, manufacturer, material, "
        "color_name_en, color_name_de, coalesce(color_code, '') AS code, color, colors, weight_remaining, "
        "weight_total, in_stock_spools, in_stock_refills, location FROM spools WHERE {}) "
        "GROUP BY gkey ORDER BY 2",
        kFilamentKey.view(), find_sort_key(view.sort.key)->value, kFilter);
}

// One row per place in the order of its first member: key, first member's
// order key, members, the sums.
std::string place_groups_sql(const SpoolTableView& view) {
    // Key first and member count third, as in filament_groups_sql, because sorted_groups reads
    // those two for both queries; place_group_text reads the rest by position.
    return fmt::format(
        "SELECT gkey, min(k), count(*), ordered_sum(k, weight_remaining), ordered_sum(k, weight_total), "
        "sum(in_stock_spools), sum(in_stock_refills) "
        "FROM (SELECT {} AS gkey, order_key(?5, {}, manufacturer, name_en, id) AS k, weight_remaining, "
        "weight_total, in_stock_spools, in_stock_refills FROM spools WHERE {}) "
        "GROUP BY gkey ORDER BY 2",
        kPlaceKey, find_sort_key(view.sort.key)->value, kFilter);
}

std::string groups_sql(const SpoolTableView& view) {
    return view.group_by == SpoolGrouping::place ? place_groups_sql(view) : filament_groups_sql(view);
}

// SQLite takes signed numbers, and a negative LIMIT means no limit. A value of 2^64 - 1 becomes
// 2^63 - 1 instead of -1.
std::int64_t clamp_to_int64(std::uint64_t value) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// Reads one window and builds its answer. It keeps references to the connection and the view, so
// both must outlive it, and the SQL functions must be registered before list() or groups() runs.
class WindowReader {
public:
    WindowReader(SQLite::Database& db, const SpoolTableView& view, std::filesystem::path database)
        : db_(db), view_(view), database_(std::move(database)) {
        // Keeps offset + limit from wrapping: with offset 10 and limit 2^64 - 1 the plain sum
        // would be 9, while here end_ becomes 2^64 - 1.
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - view.offset;
        end_ = view.offset + std::min(view.limit, room);
        rows_.begin_array();
    }

    Result<void> bind_filter(sqlite3_stmt* statement) const {
        for (const auto& [parameter, text] : {std::pair{1, &view_.filter}, std::pair{6, &view_.place}}) {
            // An unbound parameter is NULL, which kFilter takes as no condition; that is how an
            // empty filter or place keeps every spool.
            if (text->empty()) continue;
            if (sqlite3_bind_text(statement, parameter, text->data(), static_cast<int>(text->size()), SQLITE_STATIC) !=
                SQLITE_OK) {
                return std::unexpected(std::string(sqlite3_errmsg(db_.getHandle())));
            }
        }
        return {};
    }

    // All spools, and those the filter keeps; `filtered` false takes the
    // second to be all too, for the caller to count them on its way.
    Result<void> count(bool filtered) {
        auto query = raw_statement_reading_layout<kSpoolTable>(db_, filtered ? count_sql().c_str() : kCountAllSql);
        if (!query) return std::unexpected(query.error());
        if (filtered) {
            if (auto bound = bind_filter(query->get()); !bound) return bound;
        }
        if (sqlite3_step(query->get()) != SQLITE_ROW) return failure();
        spools_ = sqlite3_column_int64(query->get(), 0);
        shown_ = sqlite3_column_int64(query->get(), 1);
        return {};
    }

    // Spool rows [offset, offset + count) of the list, or of one group's members.
    Result<void> spools(std::uint64_t offset, std::uint64_t count, const std::string* group) {
        auto query = raw_statement_reading_layout<kSpoolTable>(db_, spool_rows_sql(view_, group != nullptr).c_str());
        if (!query) return std::unexpected(query.error());
        sqlite3_stmt* statement = query->get();
        if (auto bound = bind_filter(statement); !bound) return bound;
        sqlite3_bind_int64(statement, 2, clamp_to_int64(count));
        sqlite3_bind_int64(statement, 3, clamp_to_int64(offset));
        // The key is not copied: it belongs to the sorted groups, which groups() holds until the
        // statement is done.
        if (group != nullptr) sqlite3_bind_text(statement, 4, group->data(), static_cast<int>(group->size()), SQLITE_STATIC);
        Spool spool;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            if (auto read = SelectRows<kSpoolTable>::read(statement, spool); !read) return read;
            rows_.begin_object();
            rows_.plain_key("kind");
            rows_.string("spool");
            rows_.plain_key("member");
            rows_.json_text(group != nullptr ? "true" : "false");
            rows_.plain_key("spool");
            write_answer(rows_, spool);
            rows_.end_object();
        }
        // The loop also ends on an error, which must not pass for a shorter list.
        return step == SQLITE_DONE ? Result<void>{} : failure();
    }

    // The window's statement tests every spool once (a sorted scan of the
    // whole table); the filter's tally then holds the count the page shows.
    // Should it have tested another number (a plan that stops early, an empty
    // window), or a place have narrowed the spools besides the words (the
    // tally counts the words alone), a second pass counts.
    Result<void> list() {
        if (auto all = count(false); !all) return all;
        tally_ = {};
        // An empty window runs no statement, so the tally stays at 0 and, if the table has spools
        // and a filter is set, the second pass counts.
        if (view_.offset < end_) {
            if (auto read = spools(view_.offset, end_ - view_.offset, nullptr); !read) return read;
        }
        if (!view_.filter.empty() || !view_.place.empty()) {
            // With 200 spools, 30 matches and a limit of 20, a sort that tests all 200 before the
            // first row comes out leaves tested at 200 and kept at 30, so 30 is shown though 20
            // rows were written.
            if (view_.place.empty() && tally_.tested == spools_) {
                shown_ = tally_.kept;
            } else if (auto counted = count(true); !counted) {
                return counted;
            }
        }
        total_ = static_cast<std::uint64_t>(shown_);
        return {};
    }

    // Points into this object, so the reader must stay in place while statements that filter run.
    FilterTally* tally() { return &tally_; }

    // The groups for this sort and filter, kept from an earlier question while
    // the database has not changed. The first count took the read lock, so the
    // token read now is the one of the rows read after it.
    Result<std::shared_ptr<const SpoolGroups>> sorted_groups() {
        auto token = read_change_token(db_.getHandle(), database_);
        if (!token) return std::unexpected(token.error());
        // Holds what the groups depend on. Offset, limit and the expanded keys are left out, so
        // scrolling and opening a group can reuse the kept list.
        SpoolGroupsQuestion question{database_.string(), std::move(*token), view_.sort.key, view_.sort.descending,
                                     view_.filter, view_.place, view_.group_by == SpoolGrouping::place};
        if (auto kept = kept_spool_groups(question)) return kept;
        auto query = raw_statement_reading_layout<kSpoolTable>(db_, groups_sql(view_).c_str());
        if (!query) return std::unexpected(query.error());
        sqlite3_stmt* statement = query->get();
        if (auto bound = bind_filter(statement); !bound) return std::unexpected(bound.error());
        sqlite3_bind_int(statement, 5, view_.sort.descending ? 1 : 0);
        auto found = std::make_shared<SpoolGroups>();
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto members = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 2));
            found->members += static_cast<std::int64_t>(members);
            // The text writer must match the query that groups_sql chose, since both go by column
            // numbers.
            found->groups.push_back({std::string(column_text(statement, 0)), members,
                                     view_.group_by == SpoolGrouping::place ? place_group_text(statement)
                                                                             : group_text(statement)});
        }
        // A list cut short by an error is not kept for later questions.
        if (step != SQLITE_DONE) return std::unexpected(failure().error());
        keep_spool_groups(std::move(question), found);
        return found;
    }

    // The spools the filter keeps are the groups' members.
    Result<void> groups() {
        // This first read takes the lock that sorted_groups relies on. It sets shown_ to the whole
        // table for now; the groups' member count replaces it below.
        if (auto all = count(false); !all) return all;
        auto sorted = sorted_groups();
        if (!sorted) return std::unexpected(sorted.error());
        const std::set<std::string> expanded(view_.expanded.begin(), view_.expanded.end());
        std::uint64_t row = 0;
        // Walks every group, past the window's end too, because total_ and open_ describe the
        // whole table.
        for (const SpoolGroup& group : (*sorted)->groups) {
            const bool is_expanded = expanded.contains(group.key);
            // A group of one is reported as expanded when asked for, but gets no member row and no
            // entry in open_.
            const bool open = is_expanded && group.members > 1;
            if (row >= view_.offset && row < end_) write_group(group, is_expanded);
            if (open) {
                open_.push_back({group.key, row, group.members});
                // The members in the window: rows row + 1 .. row + members.
                const std::uint64_t first = std::max(row + 1, view_.offset);
                // A group at row 5 with 10 members fills rows 6 to 15. For a window with offset 8
                // and end 12, first is 8 and last is 12, so four members are read from offset 8 -
                // 5 - 1 = 2. The next group then stands at row 16.
                const std::uint64_t last = std::min(row + 1 + group.members, end_);
                if (first < last) {
                    if (auto read = spools(first - row - 1, last - first, &group.key); !read) return read;
                }
            }
            row += 1 + (open ? group.members : 0);
        }
        total_ = row;
        shown_ = (*sorted)->members;
        return {};
    }

    // Takes the text out of rows_, so it is meant to be called once. `open` lists the open groups
    // outside the window as well.
    std::string answer() {
        rows_.end_array();
        JsonTextWriter out;
        out.begin_object();
        out.plain_key("spools");
        out.whole(static_cast<std::uint64_t>(spools_));
        out.plain_key("shown");
        out.whole(static_cast<std::uint64_t>(shown_));
        out.plain_key("total");
        out.whole(total_);
        out.plain_key("open");
        out.begin_array();
        for (const OpenGroup& group : open_) {
            out.begin_object();
            out.plain_key("key");
            out.string(group.key);
            out.plain_key("row");
            out.whole(group.row);
            out.plain_key("members");
            out.whole(group.members);
            out.end_object();
        }
        out.end_array();
        out.plain_key("rows");
        out.json_text(rows_.take());
        out.end_object();
        return out.take();
    }

private:
    // `row` counts from the start of the whole table, not of the window; the members follow
    // directly after it.
    struct OpenGroup {
        std::string key;
        std::uint64_t row;
        std::uint64_t members;
    };

    // SQLite keeps just the latest error, so this must be asked before the connection is used
    // again.
    Result<void> failure() const { return std::unexpected(std::string(sqlite3_errmsg(db_.getHandle()))); }

    // group.text is finished JSON and goes in unchanged. Whether the group is expanded stays
    // outside it, as kept groups also serve questions with other expanded keys.
    void write_group(const SpoolGroup& group, bool expanded) {
        rows_.begin_object();
        rows_.plain_key("kind");
        rows_.string("group");
        rows_.plain_key("expanded");
        rows_.json_text(expanded ? "true" : "false");
        rows_.plain_key("group");
        rows_.json_text(group.text);
        rows_.end_object();
    }

    // Turns a row of filament_groups_sql into JSON; the numbers are that query's column positions,
    // counted from 0.
    static std::string group_text(sqlite3_stmt* statement) {
        JsonTextWriter out;
        out.begin_object();
        constexpr std::array<std::pair<std::string_view, int>, 7> kTexts = {{{"key", 0},
                                                                            {"manufacturer", 3},
                                                                            {"material", 4},
                                                                            {"color_name_en", 5},
                                                                            {"color_name_de", 6},
                                                                            {"color_code", 7},
                                                                            {"color", 8}}};
        for (const auto& [name, column] : kTexts) {
            out.plain_key(name);
            out.string(column_text(statement, column));
        }
        out.plain_key("colors");
        out.begin_array();
        for (const std::string& colour : colors_from_text(column_text(statement, 9))) out.string(colour);
        out.end_array();
        out.plain_key("totalWeightRemaining");
        // Rounded after the sum, so the rounding errors of single spools do not add up.
        out.number(rounded_to_tenth_gram(sqlite3_column_double(statement, 10)));
        out.plain_key("totalWeightTotal");
        out.number(rounded_to_tenth_gram(sqlite3_column_double(statement, 11)));
        constexpr std::array<std::pair<std::string_view, int>, 4> kCounts = {
            {{"spoolCount", 2}, {"stockSpools", 12}, {"stockRefills", 13}, {"placeCount", 14}}};
        for (const auto& [name, column] : kCounts) {
            out.plain_key(name);
            out.whole(static_cast<std::uint64_t>(sqlite3_column_int64(statement, column)));
        }
        out.plain_key("place");
        // With exactly one distinct place, the max() over the places is that place. Members at
        // `A`, `A` and a blank give a count of 1 and `A`; members at `A` and `B` give 2 and a null
        // place.
        if (sqlite3_column_int64(statement, 14) == 1) {
            out.string(column_text(statement, 15));
        } else {
            out.null();
        }
        out.end_object();
        return out.take();
    }

    // A row of place_groups_sql.
    static std::string place_group_text(sqlite3_stmt* statement) {
        JsonTextWriter out;
        out.begin_object();
        const std::string_view place = column_text(statement, 0);
        out.plain_key("key");
        out.string(place);
        out.plain_key("place");
        // Spools without a place share the empty key; their group's place is written as null.
        if (place.empty()) {
            out.null();
        } else {
            out.string(place);
        }
        out.plain_key("totalWeightRemaining");
        out.number(rounded_to_tenth_gram(sqlite3_column_double(statement, 3)));
        out.plain_key("totalWeightTotal");
        out.number(rounded_to_tenth_gram(sqlite3_column_double(statement, 4)));
        constexpr std::array<std::pair<std::string_view, int>, 3> kCounts = {
            {{"spoolCount", 2}, {"stockSpools", 5}, {"stockRefills", 6}}};
        for (const auto& [name, column] : kCounts) {
            out.plain_key(name);
            out.whole(static_cast<std::uint64_t>(sqlite3_column_int64(statement, column)));
        }
        out.end_object();
        return out.take();
    }

    SQLite::Database& db_;
    const SpoolTableView& view_;
    std::filesystem::path database_;
    // The first row past the window.
    std::uint64_t end_ = 0;
    std::int64_t spools_ = 0;
    // Spools the filter keeps; equal to spools_ until list() or groups() has found the real
    // number.
    std::int64_t shown_ = 0;
    // Rows of the whole table as shown: the spools kept, or the groups plus the members of open
    // ones.
    std::uint64_t total_ = 0;
    std::vector<OpenGroup> open_;
    // A writer of its own, since the counts that stand before the rows in the answer are final
    // only after the rows are read.
    JsonTextWriter rows_;
    FilterTally tally_;
};

}  // namespace

Result<SpoolTableSort> required_table_sort(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    if (!found->is_object()) {
        return std::unexpected(
            fmt::format("invalid type: {}, expected a map at field `{}`", describe_json_value(*found), key));
    }
    SpoolTableSort sort;
    auto sort_key = required_string(*found, "key");
    if (!sort_key) return std::unexpected(sort_key.error());
    if (find_sort_key(*sort_key) == nullptr) {
        std::string expected;
        // Lists the accepted keys from the same table the lookup uses; this `sort` hides the outer
        // one within the loop.
        for (const SpoolSortKey& sort : kSpoolSortKeys) expected += (expected.empty() ? "" : ", ") + std::string(sort.key);
        return std::unexpected(fmt::format("invalid value: string {}, expected one of {} at field `key`",
                                           dump_json(OrderedJson(*sort_key)), expected));
    }
    sort.key = std::move(*sort_key);
    auto direction = required_string(*found, "direction");
    if (!direction) return std::unexpected(direction.error());
    if (*direction != "asc" && *direction != "desc") {
        return std::unexpected(fmt::format("invalid value: string {}, expected one of asc, desc at field `direction`",
                                           dump_json(OrderedJson(*direction))));
    }
    sort.descending = *direction == "desc";
    return sort;
}

Result<SpoolGrouping> grouping_or_filament(const Json& object, std::string_view key) {
    auto name = string_or_empty(object, key);
    if (!name) return std::unexpected(name.error());
    // An absent field means filament; an empty text that was sent goes on to the error below.
    if (name->empty() && !object.contains(key)) return SpoolGrouping::filament;
    if (*name == "filament") return SpoolGrouping::filament;
    if (*name == "place") return SpoolGrouping::place;
    return std::unexpected(fmt::format("invalid value: string {}, expected one of filament, place at field `{}`",
                                       dump_json(OrderedJson(*name)), key));
}

Result<std::string> get_spool_rows_answer(const AppContext& app, const SpoolTableView& view) {
    // Checked here as well, since the SQL builders need a known key however the view was made.
    if (find_sort_key(view.sort.key) == nullptr) {
        return std::unexpected(fmt::format("unknown sort key `{}`", view.sort.key));
    }
    auto path = get_db_path(app);
    if (!path) return std::unexpected(path.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Built before the functions are registered, because the tally they count in is part of
        // it.
        WindowReader reader(*db, view, std::move(*path));
        if (register_spool_table_functions(db->getHandle(), reader.tally()) != SQLITE_OK) {
            return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
        }
        // One read transaction: the counts and the rows come from the same state.
        db->exec("BEGIN");
        Result<void> read = view.grouped ? reader.groups() : reader.list();
        // Runs after a failed read too: the error text is already held in `read`, and the
        // statements ended with the methods that made them.
        db->exec("COMMIT");
        if (!read) return std::unexpected(read.error());
        return reader.answer();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace trolvin
