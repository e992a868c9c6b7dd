// The spools of an import document read member by member as the parser meets
// them, beside the same text parsed into a tree and decoded element by
// element: both must accept the same texts with the same error, and decode
// every spool to the same record, refusals and unknown keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/inventory/spool_record.h"
#include "core/json/json_strict.h"
#include "core/transfer/import_refusal.h"
#include "core/transfer/listed_record_reader.h"
#include "core/transfer/spool_exchange_format.h"

namespace {

using trolvin::ImportRefusal;
using trolvin::Json;
using trolvin::kSpoolFields;

// One element of the list as decoded: the record (or none) and every refusal
// and unknown key in a line each.
struct Element {
    std::optional<trolvin::Spool> spool;
    std::string notes;

    bool operator==(const Element&) const = default;
};

std::string noted(const std::vector<ImportRefusal>& refusals) {
    std::string out;
    for (const ImportRefusal& refusal : refusals) {
        out += std::to_string(refusal.line) + " " + refusal.column + ": " + refusal.reason + "\n";
    }
    return out;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "listed spools fuzzer: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::vector<Element> read;
    std::size_t number = 0;
    trolvin::ListedRecordReader<kSpoolFields> reader([&](const trolvin::ListedRecordReader<kSpoolFields>& element) {
        std::vector<ImportRefusal> refusals;
        Element decoded{element.decode(++number, "", refusals), {}};
        decoded.notes = noted(refusals);
        for (const std::string& key : element.unknown_keys()) decoded.notes += "unknown " + key + "\n";
        read.push_back(std::move(decoded));
    });
    // Elements that are not objects come whole; they are no concern of the reader.
    const trolvin::StreamedList list{trolvin::kSpoolDocumentList, [&](Json&&) { ++number; }, &reader};
    const auto streamed = trolvin::parse_json_strict_streaming(text, list);
    const auto tree = trolvin::parse_json_strict(text);

    // Read from a stream, as an import reads its file, the same text gives the same.
    const std::vector<Element> read_from_text = std::move(read);
    read.clear();
    number = 0;
    std::stringbuf input{std::string(text)};
    const auto from_stream = trolvin::parse_json_strict_streaming(input, list);
    if (from_stream.has_value() != streamed.has_value()) fail("the stream and the text disagree on validity");
    if (from_stream ? *from_stream != *streamed : from_stream.error() != streamed.error()) {
        fail("the stream and the text give different documents or errors");
    }
    if (read != read_from_text) fail("the stream and the text decode different spools");
    if (streamed.has_value() != tree.has_value()) fail("the parses disagree on whether the text is valid");
    if (!tree) {
        if (streamed.error() != tree.error()) fail("errors differ: " + streamed.error() + " / " + tree.error());
        return 0;
    }

    const Json* spools = tree->is_array() ? &*tree : nullptr;
    if (tree->is_object()) {
        const auto found = tree->find(trolvin::kSpoolDocumentList);
        if (found != tree->end() && found->is_array()) spools = &*found;
    }
    std::vector<Element> expected;
    number = 0;
    if (spools != nullptr) {
        for (const Json& element : *spools) {
            ++number;
            if (!element.is_object()) continue;
            std::vector<ImportRefusal> refusals;
            Element decoded{trolvin::decode_listed_record<kSpoolFields>(number, element, "", refusals), {}};
            decoded.notes = noted(refusals);
            for (const auto& [key, value] : element.items()) {
                const auto& keys = trolvin::kSpoolCsvColumns;
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) decoded.notes += "unknown " + key + "\n";
            }
            expected.push_back(std::move(decoded));
        }
    }
    if (read != expected) fail("the spools decode differently");
    return 0;
}
