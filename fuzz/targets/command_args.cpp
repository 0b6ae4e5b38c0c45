// The arguments of a command from the page, taken as the commands take them: each named argument
// with its type, documents written out as the saves write them, an opacity turned into alpha.
#include "fuzz_support.hpp"
#include "json_mutator.hpp"
#include "lib/command_args.hpp"
#include "overlay/window_rules.hpp"

namespace {

using pnj::ArgType;

struct NamedArg {
    std::string_view command;
    std::string_view name;
    ArgType type;
};

constexpr NamedArg named_args[] = {
    {"save_settings", "settings", ArgType::any},
    {"save_catalog", "catalog", ArgType::any},
    {"copy_text", "text", ArgType::string},
    {"set_opacity", "opacity", ArgType::number},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = pnj::fuzz::text_of(data, size);
    for (const auto& arg : named_args) {
        auto args = pnj::parse_args(arg.command, text);
        if (!args) return 0;
        const auto value = pnj::take_arg(std::move(*args), arg.command, arg.name, arg.type);
        if (!value) continue;
        switch (arg.type) {
            case ArgType::any:
                (void)value->dump(2);
                (void)value->dump();
                break;
            case ArgType::number: (void)pnj::overlay::opacity_to_alpha(value->get<double>()); break;
            case ArgType::string: break;
        }
    }
    return 0;
}
