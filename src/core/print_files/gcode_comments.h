#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_files/print_figures.h"

namespace trolvin {

// Collects the summary comments that slicers write into G-code:
//   "; filament used [g] = 12.34, 5.6"  "; filament used [mm] = …"  "; filament_type = PLA;PETG"
//   "; filament_colour = #FF0000;#00FF00"  "; filament_density = …"  "; filament_diameter = …"
//   "; estimated printing time (normal mode) = 1h 2m 3s"
//   "; total filament weight [g] : …"  "; total filament length [mm] : …"
//   "; model printing time: …; total estimated time: 1h 5m 3s"
//   ";TIME:3723"  ";PRINT.TIME:3723"  ";Filament used: 1.234m, 0.5m"  ";MESH:name.stl"
//   "; filament used = 1829.2mm (4.4cm3)" (one line per extruder)
//   ";EXTRUDER_TRAIN.0.MATERIAL.VOLUME_USED:4754" (mm³, extruders counted from 0)
// Keys are compared without regard to case; a later line overrides an earlier
// one, except the model name, which the first mesh gives, and lines of lengths
// with their volume in a row, which list the extruders one after another.
class GcodeCommentCollector {
public:
    // Reads every comment line in `text`, which starts at a line start; its last
    // line may lack the newline. Lines with code before the ";" are skipped.
    void read_lines(std::string_view text);

    bool has_usage() const;
    // Whether the usage, the time and every used slot's material and colour are
    // known: all that further summary lines could add.
    bool complete() const;
    PrintFigures figures() const;

private:
    void read_comment(std::string_view body);
    std::size_t slot_count() const;

    using NumberList = std::vector<std::optional<double>>;
    using TextList = std::vector<std::optional<std::string>>;

    NumberList grams_;
    NumberList length_mm_;
    NumberList volume_mm3_;
    NumberList density_g_cm3_;
    NumberList diameter_mm_;
    TextList types_;
    TextList colours_;
    std::optional<std::int64_t> duration_s_;
    std::optional<std::string> mesh_name_;
    bool last_was_length_with_volume_ = false;
};

}  // namespace trolvin
