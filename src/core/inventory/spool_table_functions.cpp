/*
 * Gives one SQLite connection the comparison, tests and sums that the material table's queries are
 * written with. SQLite calls the callbacks registered here row by row while a statement runs. The
 * scalar ones read their arguments as views and answer at once; the two aggregates gather rows in
 * a heap object, which the step callback finds again and the final callback takes and deletes. The
 * filter also keeps a matcher between rows and counts its calls in the caller's tally.
 */
#include "core/inventory/spool_table_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/inventory/spool_filter_text.h"
#include "core/inventory/table_order_key.h"
#include "core/inventory/utf16_order.h"

namespace trolvin {

namespace {

// The text must be asked for before the byte count, as the conversion to UTF-8 can change the
// length. SQL NULL gives an empty view; the view points into SQLite's memory and must not be kept
// past the callback.
std::string_view text_of(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

int utf16_collation(void*, int length_a, const void* a, int length_b, const void* b) {
    return compare_utf16_order({static_cast<const char*>(a), static_cast<std::size_t>(length_a)},
                               {static_cast<const char*>(b), static_cast<std::size_t>(length_b)});
}

void delete_matcher(void* matcher) { delete static_cast<SpoolMatcher*>(matcher); }

void spool_matches(sqlite3_context* context, int, sqlite3_value** args) {
    // One matcher per statement: the query is cut once, repeated texts normalised once.
    bool found = true;
    // Nothing may be thrown through SQLite: the statement fails with the text.
    try {
        auto* matcher = static_cast<SpoolMatcher*>(sqlite3_get_auxdata(context, 0));
        if (matcher == nullptr) {
            // SQLite owns the matcher from here and may delete it at once when it cannot keep it,
            // so the pointer is fetched again instead of using the new one.
            sqlite3_set_auxdata(context, 0, new SpoolMatcher(text_of(args[0])), delete_matcher);
            matcher = static_cast<SpoolMatcher*>(sqlite3_get_auxdata(context, 0));
            if (matcher == nullptr) {
                sqlite3_result_error_nomem(context);
                return;
            }
        }
        if (matcher->has_words()) {
            const std::string_view color_code = text_of(args[6]);
            // A NULL colour code reaches the matcher as a null pointer, an empty one as a pointer
            // to empty text, so the two stay apart.
            const bool has_code = sqlite3_value_type(args[6]) != SQLITE_NULL;
            found = matcher->matches({text_of(args[1]), text_of(args[2]), text_of(args[3]), text_of(args[4]),
                                      text_of(args[5]), has_code ? &color_code : nullptr, text_of(args[7]),
                                      text_of(args[8])});
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
        return;
    }
    // Reached also for a query without words, where the spool counts as kept; a call that failed
    // has returned before and is not counted.
    if (auto* tally = static_cast<FilterTally*>(sqlite3_user_data(context)); tally != nullptr) {
        ++tally->tested;
        if (found) ++tally->kept;
    }
    sqlite3_result_int(context, found ? 1 : 0);
}

void page_blank(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_int(context, is_page_blank(text_of(args[0])) ? 1 : 0);
}

// An aggregate's state lives on the heap; SQLite keeps a pointer to it.
template <typename State>
State* state_of(sqlite3_context* context, bool create) {
    // SQLite hands out zeroed memory on a group's first call, so a null slot means no state yet.
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(context, create ? sizeof(State*) : 0));
    if (slot == nullptr) return nullptr;
    if (*slot == nullptr && create) *slot = new State();
    return *slot;
}

template <typename State>
State* take_state(sqlite3_context* context) {
    // Asking for size 0 allocates nothing: when no step ran, there is no slot. Emptying the slot
    // passes ownership to the caller, who deletes the state.
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(context, 0));
    if (slot == nullptr) return nullptr;
    State* state = *slot;
    *slot = nullptr;
    return state;
}

std::string_view blob_of(sqlite3_value* value) {
    const void* bytes = sqlite3_value_blob(value);
    if (bytes == nullptr) return {};
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void order_key(sqlite3_context* context, int, sqlite3_value** args) {
    SortedValue value;
    const int kind = sqlite3_value_type(args[1]);
    // The storage class decides, so a text such as '12' is keyed as text; NULL becomes the empty
    // text.
    if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) {
        value.number = sqlite3_value_double(args[1]);
    } else {
        value.text = text_of(args[1]);
    }
    const std::string key = table_order_key(value, sqlite3_value_int(args[0]) != 0, text_of(args[2]), text_of(args[3]),
                                            sqlite3_value_int64(args[4]));
    sqlite3_result_blob(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

using OrderedValues = std::vector<std::pair<std::string, double>>;

void ordered_sum_step(sqlite3_context* context, int, sqlite3_value** args) {
    auto* values = state_of<OrderedValues>(context, true);
    if (values == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int kind = sqlite3_value_type(args[1]);
    double value = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT ? sqlite3_value_double(args[1]) : 0.0;
    if (!std::isfinite(value)) value = 0.0;
    // The key's bytes belong to SQLite and do not outlast this row's call, hence the copy.
    values->emplace_back(std::string(blob_of(args[0])), value);
}

void ordered_sum_final(sqlite3_context* context) {
    auto* values = take_state<OrderedValues>(context);
    double sum = 0;
    if (values != nullptr) {
        // Floating-point sums depend on the order: 0.1 + 0.2 + 0.3 gives 0.6000000000000001, but
        // 0.3 + 0.2 + 0.1 gives 0.6. The rows may arrive in another order than their keys, so they
        // are sorted here; std::string compares bytes as unsigned, the way SQLite compares BLOBs.
        std::sort(values->begin(), values->end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : *values) sum += entry.second;
        delete values;
    }
    sqlite3_result_double(context, sum);
}

struct Earliest {
    std::string pos;
    // Tells the first row apart, whose key may itself be empty.
    bool seen = false;
    // Keeps a NULL value distinct from an empty text.
    bool null = true;
    std::string text;
};

void earliest_step(sqlite3_context* context, int, sqlite3_value** args) {
    auto* earliest = state_of<Earliest>(context, true);
    if (earliest == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const std::string_view pos = blob_of(args[0]);
    if (earliest->seen && pos >= earliest->pos) return;
    earliest->seen = true;
    earliest->pos.assign(pos);
    earliest->null = sqlite3_value_type(args[1]) == SQLITE_NULL;
    earliest->text.assign(text_of(args[1]));
}

void earliest_final(sqlite3_context* context) {
    auto* earliest = take_state<Earliest>(context);
    if (earliest == nullptr || earliest->null) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_text(context, earliest->text.data(), static_cast<int>(earliest->text.size()), SQLITE_TRANSIENT);
    }
    delete earliest;
}

}  // namespace

// Stops at the first registration that fails and returns its code. The argument counts must match
// what the callbacks read: 9 for spool_matches covers args[0] to args[8]. Only that function gets
// the tally, as its user data.
int register_spool_table_functions(sqlite3* db, FilterTally* tally) {
    constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_collation_v2(db, "UTF16_ORDER", SQLITE_UTF8, nullptr, utf16_collation, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function_v2(db, "spool_matches", 9, kPure, tally, spool_matches, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function_v2(db, "page_blank", 1, kPure, nullptr, page_blank, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function_v2(db, "order_key", 5, kPure, nullptr, order_key, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function_v2(db, "ordered_sum", 2, kPure, nullptr, nullptr, ordered_sum_step, ordered_sum_final,
                                        nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function_v2(db, "earliest", 2, kPure, nullptr, nullptr, earliest_step, earliest_final, nullptr);
    }
    return rc;
}

}  // namespace trolvin
