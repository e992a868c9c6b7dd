#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_strict.h"
#include "core/support/result.h"

namespace trolvin {

// Bounds on one answer of a printer's host; far beyond any real one.
inline constexpr std::size_t kMaxPrinterAnswerBytes = 1 << 20;
inline constexpr std::size_t kMaxPrinterAnswerDepth = 16;
inline constexpr std::size_t kMaxPrinterText = 1024;

// Reads the values of one answer strictly: every fault is an error naming the
// host ("Moonraker"), the answer (a method or a path) and the key.
class PrinterAnswer {
public:
    PrinterAnswer(std::string_view host, std::string_view answer) : host_(host), answer_(answer) {}

    // The answer's text as one JSON object: bounded in size and nesting first.
    Result<Json> parse(std::string_view text) const;

    std::string fault(std::string_view key, std::string_view expected) const;
    // The answer as a whole is not one the host documents ("zu groß", "HTTP 500").
    std::string refusal(std::string_view why) const;

    // A member of `object`; a missing member or null is nullopt, any other
    // kind than asked for is an error.
    Result<std::optional<std::string>> text(const Json& object, std::string_view key) const;
    // A finite number within [low, high].
    Result<std::optional<double>> number(const Json& object, std::string_view key, double low, double high) const;
    Result<std::optional<std::int64_t>> whole(const Json& object, std::string_view key, std::int64_t low,
                                              std::int64_t high) const;
    // An object member; nullptr when missing or null.
    Result<const Json*> object(const Json& object, std::string_view key) const;

private:
    std::string_view host_;
    std::string_view answer_;
};

// Moves a decoded member into place; on a fault keeps its text and says false,
// so that a row of members reads as one chain of `&&`.
template <typename T>
bool take(Result<std::optional<T>> decoded, std::optional<T>& into, std::string& error) {
    if (!decoded) {
        error = decoded.error();
        return false;
    }
    into = std::move(*decoded);
    return true;
}

}  // namespace trolvin
