/*
 * Reads saved window geometry by streaming the JSON text as SAX events rather than building a
 * document, so a repeated top-level key is still seen. BoundsReader keeps the top-level values for
 * x, y, width and height, taken by key from an object or by position from a four-element array,
 * and marks the text invalid on anything it cannot accept. result() then hands the four values to
 * from_values, which checks their types and ranges. serialize_bounds writes the object form, which
 * parse_bounds reads back.
 */
#include "overlay/bounds.hpp"

#include <array>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"

namespace pnj::overlay {
namespace {

using json = nlohmann::ordered_json;

// Only JSON integers pass; floats such as 3.0, strings and null give nullopt. The unsigned test
// comes first because an unsigned number also counts as an integer. For Int = uint32_t, 4294967296
// is above the maximum and -1 is below zero, so both fail.
template <typename Int>
std::optional<Int> whole_number_in_range(const json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return std::nullopt;
        return static_cast<Int>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
            n > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(n);
    }
    return std::nullopt;
}

std::optional<Bounds> from_values(const json& x, const json& y, const json& width, const json& height) {
    auto bx = whole_number_in_range<std::int32_t>(x);
    auto by = whole_number_in_range<std::int32_t>(y);
    auto bw = whole_number_in_range<std::uint32_t>(width);
    auto bh = whole_number_in_range<std::uint32_t>(height);
    if (!bx || !by || !bw || !bh) return std::nullopt;
    return Bounds{*bx, *by, *bw, *bh};
}

// Duplicate members are lost by an ordinary parse, so the object is walked as events.
class BoundsReader : public nlohmann::json_sax<json> {
public:
    std::optional<Bounds> result() const {
        // A missing member fails here; a nested value was stored as null and fails in from_values.
        if (invalid_ || !members_[0] || !members_[1] || !members_[2] || !members_[3]) return std::nullopt;
        return from_values(*members_[0], *members_[1], *members_[2], *members_[3]);
    }

    bool null() override { return scalar(json(nullptr)); }
    bool boolean(bool v) override { return scalar(json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(json(v)); }
    bool string(string_t& v) override { return scalar(json(v)); }
    bool binary(binary_t&) override { return scalar(json()); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        // Cleared first so the value of an unknown key, or of any key inside a nested value, is
        // dropped by slot. A second top-level x, y, width or height marks the text invalid.
        current_member_ = -1;
        if (depth_ != 1) return true;
        static constexpr std::array<std::string_view, 4> names{"x", "y", "width", "height"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (name == names[i]) {
                if (members_[i]) invalid_ = true;
                current_member_ = static_cast<int>(i);
            }
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        invalid_ = true;
        // Returning false stops the parse, so sax_parse reports failure.
        return false;
    }

private:
    bool open(bool is_object) {
        if (depth_ == 0) top_is_object_ = is_object;
        else if (depth_ == 1) slot(json());  // nested values are never valid members
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        // A top-level array must hold exactly four elements: [1,2,3,4,5] leaves array_index_ at 5
        // and is rejected.
        if (depth_ == 0 && !top_is_object_ && array_index_ != 4) invalid_ = true;
        return true;
    }
    bool scalar(json value) {
        // A bare scalar as the whole text is not geometry; values nested deeper than one level are
        // ignored.
        if (depth_ == 0) {
            invalid_ = true;
            return true;
        }
        if (depth_ == 1) slot(std::move(value));
        return true;
    }
    void slot(json value) {
        // In an object the value goes to the slot chosen by the last key, which is then cleared;
        // in an array it goes to the next position, and positions past the fourth are only
        // counted.
        if (top_is_object_) {
            if (current_member_ >= 0) members_[static_cast<std::size_t>(current_member_)] = std::move(value);
            current_member_ = -1;
        } else {
            if (array_index_ < 4) members_[array_index_] = std::move(value);
            ++array_index_;
        }
    }

    // 0 outside the top-level value, 1 inside it, higher within nested values.
    int depth_ = 0;
    bool top_is_object_ = true;
    bool invalid_ = false;
    int current_member_ = -1;
    std::size_t array_index_ = 0;
    std::array<std::optional<json>, 4> members_;
};

}  // namespace

std::optional<Bounds> parse_bounds(std::string_view json_text) {
    BoundsReader reader;
    // The nesting check from json_read runs before any parsing.
    if (!json_nesting_within(json_text) || !json::sax_parse(json_text, &reader)) return std::nullopt;
    return reader.result();
}

std::string serialize_bounds(const Bounds& bounds) {
    json value = json::object();
    value["x"] = bounds.x;
    value["y"] = bounds.y;
    value["width"] = bounds.width;
    value["height"] = bounds.height;
    // ordered_json keeps insertion order, so the members come out as x, y, width, height, indented
    // by two spaces.
    return value.dump(2);
}

}  // namespace pnj::overlay
