// load_seed_bundle on arbitrary documents. A form feed splits the input into
// two documents, so faults in the second one and the joined list are reached too.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/catalogue/seed_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\f');
    const std::array documents = {
        trolvin::SeedDocument{"first.json", input.substr(0, split)},
        trolvin::SeedDocument{"second.json", split == std::string_view::npos ? std::string_view("[]")
                                                                            : input.substr(split + 1)},
    };

    auto records = trolvin::load_seed_bundle(documents);
    if (!records) {
        // Failures are whole and name the document.
        const std::string_view error = records.error();
        if (!error.starts_with("JSON ungültig (first.json): ") && !error.starts_with("JSON ungültig (second.json): ")) {
            std::abort();
        }
        return 0;
    }
    for (const trolvin::TemplateData& record : *records) {
        if (record.variant_key.empty()) std::abort();
    }
    return 0;
}
