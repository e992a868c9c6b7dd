#include "core/inventory/spool_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/inventory/spool_statements.h"
#include "core/json/json_fields.h"
#include "core/json/json_text_writer.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/storage/sqlite_helpers.h"

namespace trolvin {

namespace {

constexpr char kSpoolNotFound[] = "Spool ID nicht gefunden";

// About the size of one record in the answer, to size the text once.
constexpr std::size_t kAnswerBytesPerSpool = 400;


// Reads the fields of one record in order; the first fault is kept and the
// remaining reads are skipped.
class FieldReader {
public:
    explicit FieldReader(const Json& object) : object_(object) {}

    template <typename T, typename Decoder>
    void read(T& field, std::string_view key, Decoder decoder) {
        if (error_) return;
        auto decoded = decoder(object_, key);
        if (decoded) {
            field = std::move(*decoded);
        } else {
            error_ = std::move(decoded.error());
        }
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    const Json& object_;
    std::optional<std::string> error_;
};

const char* sqlite_type_name(int kind) {
    switch (kind) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        default: return "NULL";
    }
}

// Maps the columns of one row to typed values, through the statement's own
// handle: a long list reads hundreds of thousands of columns. Texts are
// assigned into the caller's strings, so a record reused from row to row stops
// allocating once its strings are long enough. A stored value that does not fit
// its field records an error naming the column; the row is then unusable.
class RowReader {
public:
    explicit RowReader(sqlite3_stmt* row) : row_(row) {}

    void text(int index, std::string& into) {
        if (sqlite3_column_type(row_, index) == SQLITE_TEXT) {
            assign_text(index, into);
        } else {
            wrong_type(index, "TEXT");
        }
    }
    void optional_text(int index, std::optional<std::string>& into) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_TEXT) {
            if (!into) into.emplace();
            assign_text(index, *into);
            return;
        }
        into.reset();
        if (kind != SQLITE_NULL) wrong_type(index, "TEXT or NULL");
    }

    double real(int index) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) return sqlite3_column_double(row_, index);
        wrong_type(index, "REAL");
        return 0.0;
    }
    std::optional<double> optional_real(int index) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) return sqlite3_column_double(row_, index);
        if (kind != SQLITE_NULL) wrong_type(index, "REAL or NULL");
        return std::nullopt;
    }

    template <typename Unsigned>
    Unsigned whole(int index, std::string_view expected) {
        if (sqlite3_column_type(row_, index) != SQLITE_INTEGER) {
            wrong_type(index, "INTEGER");
            return 0;
        }
        const std::int64_t value = sqlite3_column_int64(row_, index);
        if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<Unsigned>::max()) {
            fail(fmt::format("integer {} out of range at column {} (`{}`), expected {}", value, index,
                             sqlite3_column_name(row_, index), expected));
            return 0;
        }
        return static_cast<Unsigned>(value);
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    void assign_text(int index, std::string& into) {
        // The text first, then its length: the order SQLite asks for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row_, index));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(row_, index));
        into.assign(text == nullptr ? "" : text, text == nullptr ? 0 : length);
    }
    void wrong_type(int index, std::string_view expected) {
        fail(fmt::format("invalid column type {} at column {} (`{}`), expected {}",
                         sqlite_type_name(sqlite3_column_type(row_, index)), index,
                         sqlite3_column_name(row_, index), expected));
    }
    void fail(std::string message) {
        if (!error_) error_ = std::move(message);
    }

    sqlite3_stmt* row_;
    std::optional<std::string> error_;
};

// The stored form of a colour list: compact JSON text, or the empty text for none.
std::string colors_to_text(const std::vector<std::string>& colors) {
    if (colors.empty()) return std::string();
    return Json(colors).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Anything but a JSON array of strings reads as no colours.
std::vector<std::string> colors_from_text(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    auto parsed = parse_json_strict(*text);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> colors;
    colors.reserve(parsed->size());
    for (const Json& item : *parsed) {
        if (!item.is_string()) return {};
        colors.push_back(item.get<std::string>());
    }
    return colors;
}

// Reads one row into `spool`, reusing its strings.
std::expected<void, std::string> read_spool_row(sqlite3_stmt* row, Spool& spool) {
    RowReader reader(row);
    spool.id = reader.whole<std::uint64_t>(0, "u64");
    reader.text(1, spool.manufacturer);
    reader.text(2, spool.name_en);
    reader.optional_text(3, spool.name_de);
    reader.text(4, spool.type);
    reader.text(5, spool.color);
    reader.text(6, spool.color_name_en);
    reader.text(7, spool.color_name_de);
    reader.optional_text(8, spool.color_code);
    std::optional<std::string> colors_text;
    reader.optional_text(9, colors_text);
    spool.colors = colors_from_text(colors_text);
    spool.diameter = reader.real(10);
    spool.weight_total = reader.real(11);
    spool.weight_empty = reader.real(12);
    spool.weight_remaining = reader.real(13);
    reader.text(14, spool.location);
    spool.in_stock_spools = reader.whole<std::uint32_t>(15, "u32");
    spool.in_stock_refills = reader.whole<std::uint32_t>(16, "u32");
    spool.price = reader.optional_real(17);
    reader.optional_text(18, spool.purchase_date);
    if (reader.error()) return std::unexpected(*reader.error());
    return {};
}

// Whether the text is empty or holds only Unicode white space.
bool is_blank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 code_point = 0;
        U8_NEXT(bytes, offset, length, code_point);
        if (code_point < 0 || !u_isUWhiteSpace(code_point)) return false;
    }
    return true;
}

// Number of stored spools of the material; a failing count only makes it 0.
std::int64_t count_material(SQLite::Database& db, const std::string& material) {
    try {
        SQLite::Statement query(db, kCountMaterialSql);
        query.bind(1, material);
        if (query.executeStep()) return query.getColumn(0).getInt64();
    } catch (const std::exception&) {
        // the automatic name then starts at 1
    }
    return 0;
}

// Parameters ?1 to ?18, shared by the insert and the update.
void bind_spool_columns(SQLite::Statement& statement, const Spool& spool, const std::string& colors_text) {
    statement.bind(1, spool.manufacturer);
    statement.bind(2, spool.name_en);
    bind_optional(statement, 3, spool.name_de);
    statement.bind(4, spool.type);
    statement.bind(5, spool.color);
    statement.bind(6, spool.color_name_en);
    statement.bind(7, spool.color_name_de);
    bind_optional(statement, 8, spool.color_code);
    statement.bind(9, colors_text);
    statement.bind(10, spool.diameter);
    statement.bind(11, spool.weight_total);
    statement.bind(12, spool.weight_empty);
    statement.bind(13, spool.weight_remaining);
    statement.bind(14, spool.location);
    statement.bind(15, spool.in_stock_spools);
    statement.bind(16, spool.in_stock_refills);
    bind_optional(statement, 17, spool.price);
    bind_optional(statement, 18, spool.purchase_date);
}

OrderedJson number_or_null(double value) {
    return std::isfinite(value) ? OrderedJson(value) : OrderedJson(nullptr);
}

OrderedJson text_or_null(const std::optional<std::string>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// The list as get_spools reads it: `sized` learns the number of rows first,
// then `each` sees every record in order. An unreadable row ends the walk
// with its error.
template <typename Sized, typename Each>
std::expected<void, std::string> visit_spools(const AppContext& app, Sized sized, Each each) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Sized once: growing a long list copies everything again at each step.
        SQLite::Statement count(*db, kCountSpoolsSql);
        sized(count.executeStep() ? static_cast<std::size_t>(count.getColumn(0).getInt64()) : 0);
        auto query = prepare_raw(*db, kSelectSpoolsSql);
        if (!query) return std::unexpected(query.error());
        Spool spool;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(query->get())) == SQLITE_ROW) {
            if (auto read = read_spool_row(query->get(), spool); !read) return std::unexpected(read.error());
            each(spool);
        }
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

// One record of the answer, in the order and form of to_answer(spool).
void write_answer(JsonTextWriter& out, const Spool& spool) {
    out.begin_object();
    out.key("id");
    out.optional_whole(spool.id);
    out.key("manufacturer");
    out.string(spool.manufacturer);
    out.key("name_en");
    out.string(spool.name_en);
    out.key("name_de");
    out.optional_string(spool.name_de);
    out.key("type");
    out.string(spool.type);
    out.key("color");
    out.string(spool.color);
    out.key("color_name_en");
    out.string(spool.color_name_en);
    out.key("color_name_de");
    out.string(spool.color_name_de);
    out.key("color_code");
    out.optional_string(spool.color_code);
    out.key("colors");
    out.begin_array();
    for (const std::string& colour : spool.colors) out.string(colour);
    out.end_array();
    out.key("diameter");
    out.number(spool.diameter);
    out.key("weight_total");
    out.number(spool.weight_total);
    out.key("weight_empty");
    out.number(spool.weight_empty);
    out.key("weight_remaining");
    out.number(spool.weight_remaining);
    out.key("location");
    out.string(spool.location);
    out.key("in_stock_spools");
    out.whole(spool.in_stock_spools);
    out.key("in_stock_refills");
    out.whole(spool.in_stock_refills);
    out.key("price");
    out.optional_number(spool.price);
    out.key("purchase_date");
    out.optional_string(spool.purchase_date);
    out.end_object();
}

}  // namespace

std::expected<Spool, std::string> decode_spool(const Json& value) {
    if (auto is_object = expect_object(value, "struct Spool"); !is_object) {
        return std::unexpected(is_object.error());
    }
    Spool spool;
    FieldReader fields(value);
    fields.read(spool.id, "id", optional_u64);
    fields.read(spool.manufacturer, "manufacturer", required_string);
    fields.read(spool.name_en, "name_en", required_string);
    fields.read(spool.name_de, "name_de", optional_string);
    fields.read(spool.type, "type", required_string);
    fields.read(spool.color, "color", required_string);
    fields.read(spool.color_name_en, "color_name_en", required_string);
    fields.read(spool.color_name_de, "color_name_de", required_string);
    fields.read(spool.color_code, "color_code", optional_string);
    fields.read(spool.colors, "colors", string_array_or_empty);
    fields.read(spool.diameter, "diameter", required_f64);
    fields.read(spool.weight_total, "weight_total", required_f64);
    fields.read(spool.weight_empty, "weight_empty", required_f64);
    fields.read(spool.weight_remaining, "weight_remaining", required_f64);
    fields.read(spool.location, "location", required_string);
    fields.read(spool.in_stock_spools, "in_stock_spools", required_u32);
    fields.read(spool.in_stock_refills, "in_stock_refills", required_u32);
    fields.read(spool.price, "price", optional_f64);
    fields.read(spool.purchase_date, "purchase_date", optional_string);
    if (fields.error()) return std::unexpected(*fields.error());
    return spool;
}

std::expected<Spool, std::string> required_spool(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    return decode_spool(*it);
}

OrderedJson to_answer(const Spool& spool) {
    OrderedJson out = OrderedJson::object();
    out["id"] = spool.id ? OrderedJson(*spool.id) : OrderedJson(nullptr);
    out["manufacturer"] = spool.manufacturer;
    out["name_en"] = spool.name_en;
    out["name_de"] = text_or_null(spool.name_de);
    out["type"] = spool.type;
    out["color"] = spool.color;
    out["color_name_en"] = spool.color_name_en;
    out["color_name_de"] = spool.color_name_de;
    out["color_code"] = text_or_null(spool.color_code);
    out["colors"] = spool.colors;
    out["diameter"] = number_or_null(spool.diameter);
    out["weight_total"] = number_or_null(spool.weight_total);
    out["weight_empty"] = number_or_null(spool.weight_empty);
    out["weight_remaining"] = number_or_null(spool.weight_remaining);
    out["location"] = spool.location;
    out["in_stock_spools"] = spool.in_stock_spools;
    out["in_stock_refills"] = spool.in_stock_refills;
    out["price"] = spool.price ? number_or_null(*spool.price) : OrderedJson(nullptr);
    out["purchase_date"] = text_or_null(spool.purchase_date);
    return out;
}

std::string answer_text(const std::vector<Spool>& spools) {
    JsonTextWriter out(spools.size() * kAnswerBytesPerSpool);
    out.begin_array();
    for (const Spool& spool : spools) write_answer(out, spool);
    out.end_array();
    return out.take();
}

std::string greet(std::string_view name) {
    return fmt::format("Hey, {}! Dieser Gruß kommt direkt aus dem Trolvin-Backend.", name);
}

std::expected<std::vector<Spool>, std::string> get_spools(const AppContext& app) {
    std::vector<Spool> spools;
    auto visited = visit_spools(
        app, [&](std::size_t count) { spools.reserve(count); },
        [&](Spool& spool) { spools.push_back(std::move(spool)); });
    if (!visited) return std::unexpected(visited.error());
    return spools;
}

std::expected<std::string, std::string> get_spools_answer(const AppContext& app) {
    std::optional<JsonTextWriter> out;
    auto visited = visit_spools(
        app,
        [&](std::size_t count) {
            out.emplace(count * kAnswerBytesPerSpool);
            out->begin_array();
        },
        [&](const Spool& spool) { write_answer(*out, spool); });
    if (!visited) return std::unexpected(visited.error());
    out->end_array();
    return out->take();
}

std::expected<Spool, std::string> save_spool(const AppContext& app, Spool spool) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());

    // Updates are named too: a spool whose label was cleared gets a fresh one.
    if (is_blank(spool.name_en)) {
        spool.name_en = fmt::format("{} #{}", spool.type, count_material(*db, spool.type) + 1);
    }
    const std::string colors_text = colors_to_text(spool.colors);

    try {
        if (spool.id && *spool.id != 0) {
            // An id that matches no row must not pass for a successful save.
            const auto row_id = to_row_id(*spool.id);
            if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
            SQLite::Statement update(*db, kUpdateSpoolSql);
            bind_spool_columns(update, spool, colors_text);
            update.bind(19, *row_id);
            if (update.exec() == 0) return std::unexpected(std::string(kSpoolNotFound));
        } else {
            SQLite::Statement insert(*db, kInsertSpoolSql);
            bind_spool_columns(insert, spool, colors_text);
            insert.exec();
            spool.id = static_cast<std::uint64_t>(db->getLastInsertRowid());
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return spool;
}

std::expected<void, std::string> delete_spool(const AppContext& app, std::uint64_t id) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(std::string(kSpoolNotFound));
    try {
        SQLite::Statement remove(*db, kDeleteSpoolSql);
        remove.bind(1, *row_id);
        if (remove.exec() == 0) return std::unexpected(std::string(kSpoolNotFound));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace trolvin
