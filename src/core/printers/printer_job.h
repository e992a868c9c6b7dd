#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_strict.h"

namespace trolvin {

// What is known of a job when it starts, kept with its key so that a process
// started in the middle of the job still records it whole.
struct JobContext {
    std::string name;
    std::string file;  // the job's file as the printer names it
    std::optional<std::uint32_t> plate;  // "Metadata/plate_N.gcode" → N
    // The slot of each filament of the file (index = filament − 1; −1: none given).
    std::vector<std::int32_t> slot_of_filament;
    // Remain percent of the tagged trays at the start, per slot.
    std::map<std::uint32_t, std::uint32_t> remain_at_start;
    bool stopped = false;  // the user stopped the job: FAILED then means cancelled

    bool operator==(const JobContext&) const = default;
};

OrderedJson to_stored(const JobContext& context);
// Read back from the store: written by `to_stored`, decoded leniently (a
// missing member keeps its default).
JobContext job_context_from(const Json& stored);

// One job of one printer: the printer's task and its start (seconds since the epoch).
struct JobKey {
    std::string task;
    std::int64_t started = 0;

    bool operator==(const JobKey&) const = default;
};

// A job seen running: its key and what is known of it so far.
struct JobStarted {
    JobKey key;
    JobContext context;
};

// How a job ended, and how far it came.
struct JobEnd {
    JobKey key;
    std::string status;  // "done", "failed", "cancelled"
    std::int64_t ended = 0;  // seconds since the epoch
    std::optional<std::uint32_t> layer_num;
    std::optional<std::uint32_t> total_layer_num;
    std::optional<std::uint32_t> percent;
    // Remain percent of the tagged trays at the end, per slot.
    std::map<std::uint32_t, std::uint32_t> remain_at_end;
};

// The share of a job's filament that was used: all of it when done, else the
// layers printed, else the percent; within 0–1.
double printed_share(const JobEnd& end);

}  // namespace trolvin
