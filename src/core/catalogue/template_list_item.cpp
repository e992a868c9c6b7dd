/*
 * Turns a catalogue row or a JSON value into a TemplateListItem, and items back into JSON. A row
 * passes through a reader that checks the stored kind of each column before converting it and
 * keeps the text of the failure. Both JSON directions run off kTemplateListItemFields, so a change
 * of key or default belongs in that table, while a change of column must be made in the select
 * list and in the row reader together.
 */
#include "core/catalogue/template_list_item.h"

#include <SQLiteCpp/Column.h>
#include <fmt/format.h>

#include <limits>

#include "core/records/colors_text.h"

namespace trolvin {

namespace {

const char* storage_class_name(const SQLite::Column& column) {
    if (column.isInteger()) return "Integer";
    if (column.isFloat()) return "Real";
    if (column.isText()) return "Text";
    if (column.isBlob()) return "Blob";
    return "Null";
}

std::string invalid_column(const SQLite::Column& column, int index) {
    return fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(column), index,
                       column.getName());
}

// Column readers in the style of a typed row: the stored kind must fit.
class RowReader {
public:
    // Only a reference is kept: the statement must outlive the reader and stay on the same row
    // while it is read.
    explicit RowReader(const SQLite::Statement& row) : row_(row) {}

    bool text(int index, std::string& out) {
        const SQLite::Column column = row_.getColumn(index);
        if (!column.isText()) return fail(column, index);
        out = column.getString();
        return true;
    }
    bool integer(int index, std::int64_t& out) {
        const SQLite::Column column = row_.getColumn(index);
        if (!column.isInteger()) return fail(column, index);
        out = column.getInt64();
        return true;
    }
    bool real(int index, double& out) {
        const SQLite::Column column = row_.getColumn(index);
        // SQLite may hold a whole number as an integer, so a diameter stored as 3 is accepted and
        // read as 3.0. The reverse does not hold: integer() refuses a stored 3.0.
        if (!column.isInteger() && !column.isFloat()) return fail(column, index);
        out = column.getDouble();
        return true;
    }
    bool optional_real(int index, std::optional<double>& out) {
        const SQLite::Column column = row_.getColumn(index);
        // Only NULL means "no value"; text or a blob still fails through real().
        if (column.isNull()) {
            out.reset();
            return true;
        }
        double value = 0;
        if (!real(index, value)) return false;
        out = value;
        return true;
    }
    // 1 is true; any other 32-bit value is false; beyond 32 bits the row is unreadable.
    bool flag(int index, bool& out) {
        std::int64_t value = 0;
        if (!integer(index, value)) return false;
        // 2 passes this check and becomes false, while 2147483648 fails the row.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            error_ = fmt::format("Integral value out of range at index {}: {}", index, value);
            return false;
        }
        out = value == 1;
        return true;
    }
    const std::string& error() const { return error_; }

private:
    bool fail(const SQLite::Column& column, int index) {
        error_ = invalid_column(column, index);
        return false;
    }

    const SQLite::Statement& row_;
    std::string error_;
};

}  // namespace

std::expected<TemplateListItem, std::string> read_template_row(const SQLite::Statement& row) {
    TemplateListItem item;
    std::string colors;
    RowReader read(row);
    // The indexes follow kTemplateRowColumns, and && stops at the first column that does not fit,
    // so error() names that one. A NULL weight gets here only if variant and product both lack it,
    // and then the row fails.
    const bool ok = read.integer(0, item.id) && read.text(1, item.manufacturer) && read.text(2, item.name) &&
                    read.text(3, item.color_name_en) && read.text(4, item.color_name_de) &&
                    read.text(5, item.color) && read.text(6, item.color_code) && read.text(7, item.material) &&
                    read.real(8, item.diameter) && read.integer(9, item.empty_weight) &&
                    read.integer(10, item.initial_weight) && read.optional_real(11, item.price) &&
                    read.flag(12, item.is_system) && read.flag(13, item.deprecated) && read.text(14, colors);
    if (!ok) return std::unexpected(read.error());
    item.colors = colors_from_text(colors);
    return item;
}

std::expected<TemplateListItem, std::string> decode_template_list_item(const Json& value) {
    return decode_record<kTemplateListItemFields>(value);
}

std::expected<TemplateListItem, std::string> required_template(const Json& object, std::string_view key) {
    return required_record<kTemplateListItemFields>(object, key);
}

OrderedJson to_answer(const TemplateListItem& item) { return record_answer<kTemplateListItemFields>(item); }

OrderedJson to_answer(const std::vector<TemplateListItem>& items) {
    OrderedJson out = OrderedJson::array();
    for (const TemplateListItem& item : items) out.push_back(to_answer(item));
    return out;
}

}  // namespace trolvin
