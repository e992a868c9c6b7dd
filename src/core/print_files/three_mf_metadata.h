#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_files/print_figures.h"

namespace trolvin {

inline constexpr std::string_view kSliceInfoEntry = "Metadata/slice_info.config";
inline constexpr std::string_view kModelSettingsEntry = "Metadata/model_settings.config";

struct SlicedPlate {
    std::uint32_t index = 0;  // 1-based, as in "Metadata/plate_<index>.gcode"
    PrintFigures figures;
};

// The plates of the slice information:
//   <config><plate><metadata key="index" value="1"/><metadata key="prediction" value="5004"/>
//     <filament id="1" type="PLA" color="#00AE42" used_m="12.9" used_g="38.5"/></plate></config>
// XML that does not parse is an error naming `file` and the entry.
std::expected<std::vector<SlicedPlate>, std::string> parse_slice_info(std::string_view xml, std::string_view file);

// The plates' own names from the model settings, by plate index:
//   <config><plate><metadata key="plater_id" value="1"/><metadata key="plater_name" value="Halter"/></plate></config>
std::expected<std::map<std::uint32_t, std::string>, std::string> parse_plate_names(std::string_view xml,
                                                                                  std::string_view file);

}  // namespace trolvin
