#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_fields.h"
#include "core/records/json_object_text.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"

namespace trolvin {

// What happened to a spool. The kinds are part of the answers: scripts and the
// page filter by them.
namespace event_kind {
inline constexpr std::string_view kCreated = "created";
inline constexpr std::string_view kEdited = "edited";
inline constexpr std::string_view kWeighed = "weighed";
inline constexpr std::string_view kUsed = "used";
inline constexpr std::string_view kCorrected = "corrected";
inline constexpr std::string_view kStock = "stock";
inline constexpr std::string_view kMoved = "moved";
inline constexpr std::string_view kDeleted = "deleted";
}  // namespace event_kind

inline constexpr std::array<std::string_view, 8> kEventKinds = {
    event_kind::kCreated,   event_kind::kEdited, event_kind::kWeighed, event_kind::kUsed,
    event_kind::kCorrected, event_kind::kStock,  event_kind::kMoved,   event_kind::kDeleted};

// One event of the journal. `at` is UTC ("2026-12-15T13:30:00Z"); the spool's
// label is kept, so the events of a deleted spool still read well.
// `weight_after` is the spool's remaining weight after the event, and each
// event's `weight_after` is the one before plus its `grams_delta`.
struct JournalEvent {
    std::optional<std::uint64_t> id;
    std::string at;
    std::uint64_t spool_id = 0;
    std::string spool_label;
    std::string kind;
    double grams_delta = 0;
    double weight_after = 0;
    std::optional<std::uint64_t> print_id;
    JsonObjectText details;

    bool operator==(const JournalEvent&) const = default;
};

inline constexpr auto kJournalFields = record_fields<JournalEvent>(
    "struct JournalEvent",
    row_id(&JournalEvent::id, "id"),
    field(&JournalEvent::at, "at", required_string),
    field(&JournalEvent::spool_id, "spool_id", required_u64),
    field(&JournalEvent::spool_label, "spool_label", required_string),
    field(&JournalEvent::kind, "kind", required_string),
    field(&JournalEvent::grams_delta, "grams_delta", required_f64),
    field(&JournalEvent::weight_after, "weight_after", required_f64),
    field(&JournalEvent::print_id, "print_id", optional_u64),
    field(&JournalEvent::details, "details", json_object_or_empty));

inline constexpr auto kJournalTable = table("journal_events", kJournalFields);

using SelectJournalEvents = SelectRows<kJournalTable>;
// The whole journal, oldest first: the order of exports.
inline constexpr auto kJournalInOrder = table("journal_events", kJournalFields, {.order_by = "id", .stamped_on_update = {}});
using SelectJournalInOrder = SelectRows<kJournalInOrder>;

// A page of the journal, newest first: ?2 a JSON list of kinds or NULL, ?3
// the id the page ends before, ?4 the limit (-1: none).
struct JournalPageTail {
    static constexpr std::string_view text =
        "WHERE id < ?3 AND (?2 IS NULL OR kind IN (SELECT value FROM json_each(?2))) ORDER BY id DESC LIMIT ?4";
};
// The same for the spool ?1: the index on (spool_id, id) reads only its events.
struct SpoolJournalPageTail {
    static constexpr std::string_view text =
        "WHERE spool_id = ?1 AND id < ?3 AND (?2 IS NULL OR kind IN (SELECT value FROM json_each(?2))) "
        "ORDER BY id DESC LIMIT ?4";
};
using SelectJournalPage = SelectRowsWhere<kJournalTable, JournalPageTail>;
using SelectSpoolJournalPage = SelectRowsWhere<kJournalTable, SpoolJournalPageTail>;
using InsertJournalEvent = InsertRow<kJournalTable>;

}  // namespace trolvin
