#include "validate/channel/child_request.h"

#include <charconv>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

namespace host::validate {

namespace {

// What a child is told: the options as their one list has them, between
// the request's own fields. Each field is "name length:value\n", so a value
// may hold any byte.
template <typename Request, typename Visit>
void forEachField(Request& r, Visit visit) {
    visit("secret", r.secret);
    visit("check", r.check);
    forEachOption(r.options,
                  [&](const OptionField& field, auto& value) { visit(field.name, value); });
    visit("repro", r.reproDir);
    visit("started-as", r.startedAs);
}

template <typename T>
std::string toText(const T& value) {
    if constexpr (std::is_same_v<T, std::filesystem::path>)
        return value.string();
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "1" : "0";
    else if constexpr (std::is_floating_point_v<T>)
        return fmt::format("{:.17g}", value);
    else
        return std::to_string(value);
}

template <typename T>
bool fromText(std::string_view text, T& value) {
    if constexpr (std::is_same_v<T, std::filesystem::path> || std::is_same_v<T, std::string>) {
        value = T(std::string(text));
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        value = text == "1";
        return text == "1" || text == "0";
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

std::runtime_error badRequest(std::string_view what) {
    return std::runtime_error(fmt::format("the check's request is malformed: {}", what));
}

}  // namespace

std::string writeRequest(const ChildRequest& request) {
    std::string out;
    forEachField(request, [&](std::string_view name, const auto& value) {
        const std::string text = toText(value);
        out += fmt::format("{} {}:{}\n", name, text.size(), text);
    });
    return out;
}

ChildRequest readRequest(std::string_view text) {
    ChildRequest request;
    forEachField(request, [&](std::string_view name, auto& value) {
        if (!text.starts_with(name) || text.substr(name.size()).substr(0, 1) != " ")
            throw badRequest(fmt::format("no field {} where expected", name));
        text.remove_prefix(name.size() + 1);
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
        const std::size_t digits = static_cast<std::size_t>(end - text.data());
        if (ec != std::errc() || digits >= text.size() || text[digits] != ':' ||
            text.size() - digits - 1 < length + 1 || text[digits + 1 + length] != '\n')
            throw badRequest(fmt::format("field {} is cut short", name));
        if (!fromText(text.substr(digits + 1, length), value))
            throw badRequest(fmt::format("field {} holds no value of its kind", name));
        text.remove_prefix(digits + 1 + length + 1);
    });
    if (!text.empty()) throw badRequest("more than its fields");
    return request;
}

}  // namespace host::validate
