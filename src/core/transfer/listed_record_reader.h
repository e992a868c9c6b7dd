#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/exchange/record_csv.h"
#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/transfer/import_refusal.h"

namespace trolvin {

// Reads the object elements of a streamed JSON list (json_strict.h) into the
// members of a record's fields as the parser meets them: a long list costs no
// tree per element. Decoding gives what decode_listed_record gives for the
// same element as a tree.
template <const auto& Fields>
class ListedRecordReader final : public ObjectElementReader {
public:
    using Record = typename std::remove_cvref_t<decltype(Fields)>::RecordType;

    // Called at the end of each element, while its members are at hand.
    explicit ListedRecordReader(std::function<void(const ListedRecordReader&)> on_element)
        : on_element_(std::move(on_element)) {}

    std::optional<Record> decode(std::size_t number, std::string_view list,
                                 std::vector<ImportRefusal>& refusals) const {
        return decode_listed_fields<Fields>(
            number, list, refusals,
            [&](const auto& field, std::size_t at) {
                return decode_member(field.decode, present_.test(at) ? &values_[at] : nullptr, field.key);
            },
            [&](const auto&, std::size_t at) { return present_.test(at); });
    }

    // The element's keys that no field has, in byte order as a tree lists them.
    const std::vector<std::string>& unknown_keys() const { return unknown_keys_; }

    void begin_object() override {
        present_.reset();
        unknown_keys_.clear();
        next_ = 0;
    }

    bool member_key(std::string& key) override {
        pending_ = field_at(key);
        if (pending_ == kKeys.size()) {
            if (std::find(unknown_keys_.begin(), unknown_keys_.end(), key) != unknown_keys_.end()) return false;
            unknown_keys_.push_back(key);
            return true;
        }
        if (present_.test(pending_)) return false;
        present_.set(pending_);
        next_ = pending_ + 1;
        return true;
    }

    void member_string(std::string& value) override {
        if (pending_ == kKeys.size()) return;
        Json& slot = values_[pending_];
        // The slot keeps its string from the element before; swapping hands
        // the parser that buffer back instead of allocating for each value.
        if (slot.is_string()) {
            slot.get_ref<std::string&>().swap(value);
        } else {
            slot = Json(std::move(value));
        }
    }

    void member_value(Json&& value) override {
        if (pending_ != kKeys.size()) values_[pending_] = std::move(value);
    }

    void end_object() override {
        std::sort(unknown_keys_.begin(), unknown_keys_.end());
        on_element_(*this);
    }

private:
    static constexpr auto kKeys = csv_columns<Fields>();

    // The field of `key`, or kKeys.size(). Files written by the export name
    // the fields in order, so the one after the last is tried first.
    std::size_t field_at(std::string_view key) const {
        if (next_ < kKeys.size() && kKeys[next_] == key) return next_;
        return static_cast<std::size_t>(std::find(kKeys.begin(), kKeys.end(), key) - kKeys.begin());
    }

    std::function<void(const ListedRecordReader&)> on_element_;
    std::array<Json, kKeys.size()> values_;
    std::bitset<kKeys.size()> present_;
    std::vector<std::string> unknown_keys_;
    std::size_t pending_ = kKeys.size();
    std::size_t next_ = 0;
};

}  // namespace trolvin
