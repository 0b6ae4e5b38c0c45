#pragma once
// A mutator for the targets that read JSON documents, included by each of them once.
//
// libFuzzer's byte edits nearly always break a document's syntax, so the members a reader checks
// only after the parse (a version, then a date, then a URL's port) are seldom reached with new
// values. Half the time this mutator parses the input instead, edits one value of the document as
// a value (a text's characters through libFuzzer's own edits, a number, a member removed or
// copied, a value replaced by another type) and writes it back as JSON. The other half, and for any
// input that is not a document, libFuzzer's byte edits run as they do without it, so malformed
// text is still tried. Text before the first '{' or '[' (a target's first line) is kept as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace pnj::fuzz::json_mutation {

using Json = nlohmann::ordered_json;

// Every value of the document, the document itself first.
inline void collect(Json& value, std::vector<Json*>& values) {
    values.push_back(&value);
    if (value.is_structured()) {
        for (auto& child : value) collect(child, values);
    }
}

// libFuzzer's edits applied to a text's bytes; the result may be any bytes, as the wire allows.
inline std::string mutated_text(const std::string& text, std::size_t room) {
    std::string buffer = text;
    buffer.resize(text.size() + std::min(room, text.size() + 64));
    const auto size = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(buffer.data()), text.size(), buffer.size());
    buffer.resize(size);
    return buffer;
}

inline Json other_value(std::minstd_rand& random) {
    switch (random() % 6) {
        case 0: return nullptr;
        case 1: return random() % 2 == 0;
        case 2: return static_cast<std::int64_t>(random()) - 1'000'000'000;
        case 3: return Json::array();
        case 4: return Json::object();
        default: return "";
    }
}

inline void mutate_value(Json& document, std::minstd_rand& random, std::size_t room) {
    std::vector<Json*> values;
    collect(document, values);
    Json& value = *values[random() % values.size()];
    if (value.is_string()) {
        value = mutated_text(value.get<std::string>(), room);
    } else if (value.is_number_integer() && random() % 4 != 0) {
        const auto number = value.get<std::int64_t>();
        const std::int64_t steps[] = {1, -1, 10, -10, 1 << 16, -(1 << 16)};
        // Wrapping, not overflowing: the mutator runs under the sanitizers too.
        value = static_cast<std::int64_t>(static_cast<std::uint64_t>(number) +
                                          static_cast<std::uint64_t>(steps[random() % std::size(steps)]));
    } else if (value.is_object() && !value.empty() && random() % 2 == 0) {
        auto member = std::next(value.begin(), static_cast<std::ptrdiff_t>(random() % value.size()));
        if (random() % 2 == 0) {
            value.erase(member.key());
        } else {
            // Copied before the insertion, which may move the members.
            Json copied = member.value();
            const auto key = mutated_text(member.key(), room);
            value[key] = std::move(copied);
        }
    } else if (value.is_array() && !value.empty() && random() % 2 == 0) {
        const auto at = random() % value.size();
        if (random() % 2 == 0) {
            value.erase(at);
        } else {
            Json copied = value[at];
            value.push_back(std::move(copied));
        }
    } else if (&value != &document || random() % 8 == 0) {
        value = other_value(random);
    }
}

}  // namespace pnj::fuzz::json_mutation

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    using namespace pnj::fuzz::json_mutation;
    std::minstd_rand random(seed);
    if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto start = input.find_first_of("{[");
    if (start == std::string_view::npos) return LLVMFuzzerMutate(data, size, max_size);
    auto document = pnj::parse_json_bounded<Json>(input.substr(start));
    if (!document) return LLVMFuzzerMutate(data, size, max_size);

    mutate_value(*document, random, max_size - std::min(max_size, size));
    // Bytes that are not UTF-8 are written as U+FFFD: JSON text is UTF-8 by definition.
    const auto text = std::string(input.substr(0, start)) + document->dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}
