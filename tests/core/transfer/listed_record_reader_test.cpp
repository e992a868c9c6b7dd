/*
 * Decodes the same spool documents twice, once element by element through a ListedRecordReader fed
 * by the streaming parser and once from a fully parsed Json tree, and expects equal records,
 * refusals and unknown keys. The documents are built as raw text from one exported spool with
 * members swapped, so repeated keys and out-of-range numbers reach both parsers unaltered. Both
 * paths fill a Decoded, and the tree's is the reference. A second test compares the two parsers'
 * verdicts and messages on repeated keys.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "core/inventory/spool_record.h"
#include "core/json/json_strict.h"
#include "core/transfer/import_refusal.h"
#include "core/transfer/listed_record_reader.h"
#include "core/transfer/spool_exchange_format.h"

namespace trolvin::testing {
namespace {

// A spool as the export writes it: every field, in the table's order.
constexpr std::string_view kExported =
    R"({"id":5,"manufacturer":"Prusa","name_en":"Galaxy Black","name_de":"Galaxie-Schwarz","type":"PLA",)"
    R"("color":"#111111","color_name_en":"Black","color_name_de":"Schwarz","color_code":"GB-1","colors":["#111111","#222222"],)"
    R"("diameter":1.75,"weight_total":1000,"weight_empty":250.5,"weight_remaining":640.25,"location":"Keller",)"
    R"("in_stock_spools":1,"in_stock_refills":0,"price":24.9,"purchase_date":"2026-11-30"})";

// The exported spool with one member's text replaced (an empty replacement
// drops the member and its comma).
std::string with(std::string_view member, std::string_view replacement) {
    // The member must be spelled exactly as in kExported, since it is searched as plain text and
    // the first match is the one changed.
    std::string text(kExported);
    const std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    // A member in the middle goes with the comma before it: dropping "price":24.9 leaves the comma
    // before "purchase_date" as the separator. The id follows the opening brace, so the next line
    // takes the comma after it instead.
    if (replacement.empty() && text[at - 1] == ',') return text.erase(at - 1, member.size() + 1);
    if (replacement.empty()) return text.erase(at, member.size() + 1);
    return text.replace(at, member.size(), replacement);
}

// Joins the spools as text rather than as Json values, because a parsed object would already have
// merged repeated keys and settled how a number is read.
std::string document(const std::vector<std::string>& spools) {
    std::string list;
    for (const std::string& spool : spools) list += (list.empty() ? "" : ",") + spool;
    return R"({"format":"trolvin-spools","version":1,"spools":[)" + list + "]}";
}

// What a list's spools decode to, element after element.
struct Decoded {
    // Holds an entry for a refused element too, as nullopt, so positions match those in the list.
    std::vector<std::optional<Spool>> records;
    std::vector<std::string> refusals;
    // Collected over the whole list, so a key met in two spools stands here twice. Json sorts
    // object keys, so a spool with zeta before alpha yields alpha first from the tree, and the
    // reader has to match that order.
    std::vector<std::string> unknown_keys;
};

// Flattens a refusal to one text, so that lists of them compare with == and a mismatch prints
// readably.
std::string refusal_line(const ImportRefusal& refusal) {
    return fmt::format("{} {}: {}", refusal.line, refusal.column, refusal.reason);
}

void note(Decoded& out, const std::vector<ImportRefusal>& refusals) {
    for (const ImportRefusal& refusal : refusals) out.refusals.push_back(refusal_line(refusal));
}

// The callback runs when an element is complete and has to decode it there, before the next
// element takes over the reader. Elements are numbered from 1, as in from_the_tree, so that the
// positions in the refusals can be compared.
Decoded member_by_member(const std::string& text) {
    Decoded out;
    std::size_t number = 0;
    ListedRecordReader<kSpoolFields> reader([&](const ListedRecordReader<kSpoolFields>& element) {
        std::vector<ImportRefusal> refusals;
        out.records.push_back(element.decode(++number, "", refusals));
        note(out, refusals);
        out.unknown_keys.insert(out.unknown_keys.end(), element.unknown_keys().begin(), element.unknown_keys().end());
    });
    // The elements have to go to the reader; the callback for whole elements fails the test if the
    // parser builds one as Json after all.
    const StreamedList list{kSpoolDocumentList, [&](Json&& element) { ADD_FAILURE() << "whole: " << element.dump(); },
                            &reader};
    auto parsed = parse_json_strict_streaming(text, list);
    EXPECT_TRUE(parsed) << parsed.error();
    return out;
}

// Gives the reference result: the complete tree is built first, then decode_listed_record takes
// its elements one by one.
Decoded from_the_tree(const std::string& text) {
    Decoded out;
    auto parsed = parse_json_strict(text);
    EXPECT_TRUE(parsed) << parsed.error();
    if (!parsed) return out;
    std::size_t number = 0;
    for (const Json& element : parsed->at(kSpoolDocumentList)) {
        std::vector<ImportRefusal> refusals;
        out.records.push_back(decode_listed_record<kSpoolFields>(++number, element, "", refusals));
        note(out, refusals);
        for (const auto& [key, value] : element.items()) {
            // Unknown keys are worked out here by hand: a key counts as unknown when it is not
            // among the CSV column names, which are the spool's field names too.
            if (std::find(kSpoolCsvColumns.begin(), kSpoolCsvColumns.end(), key) == kSpoolCsvColumns.end()) {
                out.unknown_keys.push_back(key);
            }
        }
    }
    return out;
}

// The reader must decode each spool as the tree decoder does. The lists put
// an element after others on purpose: the reader keeps its slots from one
// element to the next, and what an element leaves out must not come from the
// one before.
TEST(ListedRecordReader, DecodesEachSpoolAsTheTreeDoes) {
    // readable is how many of the spools decode. It is stated apart from the comparison because
    // two decoders that wrongly refused the same spools would still agree with each other. Among
    // the number limits, 18446744073709551615 is the largest id that fits 64 unsigned bits and one
    // more does not; 4294967295 is the same edge for a 32-bit stock count.
    const struct {
        const char* name;
        std::vector<std::string> spools;
        std::size_t readable;
    } cases[] = {
        {"exported order, then the keys in byte order", {std::string(kExported), Json::parse(kExported).dump()}, 2},
        {"optional members null or left out after an element that had them",
         {std::string(kExported), with(R"("name_de":"Galaxie-Schwarz")", R"("name_de":null)"),
          with(R"("price":24.9)", ""), with(R"("colors":["#111111","#222222"])", ""), with(R"("id":5)", ""),
          with(R"("colors":["#111111","#222222"])", R"("colors":[])")},
         6},
        {"required members left out",
         {with(R"("manufacturer":"Prusa")", ""), std::string(kExported), with(R"("location":"Keller")", "")},
         1},
        {"values of the wrong kind, nested ones included",
         {with(R"("diameter":1.75)", R"("diameter":"1.75")"),
          with(R"("manufacturer":"Prusa")", R"("manufacturer":{"a":[1,{"b":null}]})"),
          with(R"("colors":["#111111","#222222"])", R"("colors":["#111111",2])"),
          with(R"("colors":["#111111","#222222"])", R"("colors":null)"),
          with(R"("colors":["#111111","#222222"])", R"("colors":{"a":"b"})"),
          with(R"("price":24.9)", R"("price":"billig")"), with(R"("name_de":"Galaxie-Schwarz")", R"("name_de":7)"),
          with(R"("in_stock_spools":1)", R"("in_stock_spools":true)"),
          with(R"("location":"Keller")", R"("location":null)"), with(R"("diameter":1.75)", R"("diameter":null)")},
         0},
        {"numbers at their limits",
         {with(R"("id":5)", R"("id":18446744073709551615)"), with(R"("id":5)", R"("id":18446744073709551616)"),
          with(R"("id":5)", R"("id":-1)"), with(R"("id":5)", R"("id":0)"), with(R"("id":5)", R"("id":5.0)"),
          with(R"("in_stock_spools":1)", R"("in_stock_spools":4294967295)"),
          with(R"("in_stock_spools":1)", R"("in_stock_spools":4294967296)"),
          with(R"("in_stock_spools":1)", R"("in_stock_spools":-1)"),
          with(R"("in_stock_spools":1)", R"("in_stock_spools":1e2)"), with(R"("diameter":1.75)", R"("diameter":-0)"),
          with(R"("weight_total":1000)", R"("weight_total":1.7976931348623157e308)"),
          with(R"("price":24.9)", R"("price":-9223372036854775808)")},
         6},
        {"a string where the element before had another kind",
         {with(R"("manufacturer":"Prusa")", R"("manufacturer":5)"),
          with(R"("manufacturer":"Prusa")", R"("manufacturer":"")"),
          with(R"("manufacturer":"Prusa")", R"("manufacturer":"Ein Hersteller mit einem langen Namen")"),
          with(R"("manufacturer":"Prusa")", R"("manufacturer":"Grün \"ß\" \u00e9\ud83d\ude00")")},
         3},
        {"keys no field has, in any order and with nested values",
         {with(R"("id":5)", R"("zeta":{"a":[1,{"b":2}]},"id":5,"alpha":null)"),
          with(R"("location":"Keller")", R"("location":"Keller","Notiz":"x","alpha":[])"), R"({"zeta":1})"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = document(c.spools);
        const Decoded read = member_by_member(text);
        const Decoded tree = from_the_tree(text);
        // Ends the test if an element was lost or reported twice, which would shift the later
        // entries against the tree's.
        ASSERT_EQ(read.records.size(), c.spools.size());
        EXPECT_EQ(read.records, tree.records);
        EXPECT_EQ(read.refusals, tree.refusals);
        EXPECT_EQ(read.unknown_keys, tree.unknown_keys);
        EXPECT_EQ(std::count_if(read.records.begin(), read.records.end(), [](const auto& r) { return r.has_value(); }),
                  static_cast<std::ptrdiff_t>(c.readable));
    }
}

// A key named twice in a spool, or in a value inside one, makes the document
// invalid with the strict parser's own message; the same key in the next
// spool is no duplicate.
TEST(ListedRecordReader, DuplicateKeysAreRefusedWhereTheStrictParseRefusesThem) {
    // The repeats cover a known field, an unknown key, an object under an unknown key and an
    // object inside colors. In the last case Notiz stands once in each of two spools, so the keys
    // seen have to be forgotten when an element ends.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {document({with(R"("location":"Keller")", R"("location":"Keller","manufacturer":"Prusa")")}), false},
        {document({with(R"("location":"Keller")", R"("location":"Keller","id":6)")}), false},
        {document({with(R"("id":5)", R"("Notiz":1,"id":5,"Notiz":2)")}), false},
        {document({with(R"("id":5)", R"("Notiz":{"a":1,"a":1},"id":5)")}), false},
        {document({with(R"("colors":["#111111","#222222"])", R"("colors":[{"x":1,"x":2}])")}), false},
        {document({with(R"("id":5)", R"("Notiz":1,"id":5)"), with(R"("id":5)", R"("Notiz":1,"id":5)")}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Nothing is decoded here, since the parser's verdict is what counts.
        ListedRecordReader<kSpoolFields> reader([](const ListedRecordReader<kSpoolFields>&) {});
        const StreamedList list{kSpoolDocumentList, {}, &reader};
        const auto streamed = parse_json_strict_streaming(c.text, list);
        const auto strict = parse_json_strict(c.text);
        // Asserted before error() is read below, which requires a result without a value.
        ASSERT_EQ(streamed.has_value(), c.valid);
        ASSERT_EQ(strict.has_value(), c.valid);
        if (!c.valid) {
            EXPECT_NE(streamed.error().find("duplicate key"), std::string::npos) << streamed.error();
            // The whole message must match, not merely its mention of a duplicate key, so the user
            // reads the same text whichever parser ran.
            EXPECT_EQ(streamed.error(), strict.error());
        }
    }
}

}  // namespace
}  // namespace trolvin::testing
