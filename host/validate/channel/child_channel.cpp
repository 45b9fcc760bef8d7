#include "validate/channel/child_channel.h"

#include <fmt/format.h>

#include "pluginsdk/quoted.h"

namespace host::validate {

namespace {

constexpr std::string_view kMarker = "zanquil-validate-result ";

}  // namespace

std::string resultLine(std::string_view secret, const CheckResult& result) {
    return fmt::format("{}{} {} {}\n", kMarker, secret, result.passed ? "PASS" : "FAIL",
                       oneLine(result.detail));
}

std::optional<CheckResult> findResult(std::string_view secret, std::string_view told) {
    if (secret.empty()) return std::nullopt;
    const std::string key = fmt::format("{}{} ", kMarker, secret);
    // The first result is the one: whatever comes after it is none.
    const std::size_t at = told.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = told.substr(at + key.size());
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    rest = rest.substr(0, end);
    if (rest.starts_with("PASS ")) return pass(std::string(rest.substr(5)));
    if (rest.starts_with("FAIL ")) return fail(std::string(rest.substr(5)));
    return std::nullopt;
}

}  // namespace host::validate
