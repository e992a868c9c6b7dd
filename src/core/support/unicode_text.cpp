/*
 * Binds a handful of ICU functions at run time and wraps them in calls that take and return C++
 * strings. Each wrapper gets its function pointers from icu(), which runs load() on first use and
 * keeps the outcome for the rest of the process. The conversions, case mappings and decomposition
 * then pass through filled(), which turns ICU's buffer, capacity and status into a string or an
 * exception. load_unicode_library() runs the same load() for a name the caller gives and leaves
 * the table kept by icu() untouched.
 */
#include "core/support/unicode_text.h"

#include <fmt/format.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "platform/shared_library.h"

namespace trolvin {

namespace {

// ICU's C functions carry its major version in their names (<unicode/urename.h>
// spells `u_charType` as `u_charType_72`): a library of another version than
// the header lacks them, and loading it fails instead of calling into it.
#define TROLVIN_ICU_FUNCTIONS(X)                                                                      \
    X(u_charType) X(u_hasBinaryProperty) X(u_strFromUTF8WithSub) X(u_strToUTF8WithSub) X(u_strToLower) \
    X(u_strToUpper) X(unorm2_getNFDInstance) X(unorm2_normalize)

// Two steps are needed because # takes its argument unexpanded: the outer macro first lets
// `u_charType` become `u_charType_72`, and only then is it made a string. With one macro the
// lookup would ask for the plain name.
#define TROLVIN_ICU_TEXT(name) #name
#define TROLVIN_ICU_SYMBOL(name) TROLVIN_ICU_TEXT(name)

// The member names pass through ICU's renaming macros too, here and wherever they are used, so
// `functions.u_strToLower` still finds its member.
struct Icu {
#define TROLVIN_ICU_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_ICU_FUNCTIONS(TROLVIN_ICU_MEMBER)
#undef TROLVIN_ICU_MEMBER
};

std::string unavailable(const char* file_name, std::string_view reason) {
    return fmt::format("Texte können nicht verarbeitet werden: ICU ({}) lässt sich nicht laden: {}", file_name,
                       reason);
}

std::expected<Icu, std::string> load(const char* file_name) {
    auto library = platform::SharedLibrary::open(file_name);
    if (!library) return std::unexpected(unavailable(file_name, library.error()));
    Icu functions;
// The first missing symbol ends the loading, so a table that is returned holds no null pointer and
// callers need not check one.
#define TROLVIN_ICU_RESOLVE(name)                                                                       \
    functions.name = reinterpret_cast<decltype(functions.name)>(library->symbol(TROLVIN_ICU_SYMBOL(name))); \
    if (functions.name == nullptr) return std::unexpected(unavailable(file_name, TROLVIN_ICU_SYMBOL(name) " fehlt"));
    TROLVIN_ICU_FUNCTIONS(TROLVIN_ICU_RESOLVE)
#undef TROLVIN_ICU_RESOLVE
    return functions;
}

const Icu& icu() {
    // A static local is initialised once, even with several threads calling. A failure is kept as
    // well: later calls throw the same text and do not try the library again.
    static const std::expected<Icu, std::string> loaded = load(TROLVIN_ICUUC_FILE_NAME);
    if (!loaded) throw UnicodeUnavailable(loaded.error());
    return *loaded;
}

// ICU takes lengths as 32-bit signed numbers. std::length_error is no std::runtime_error, so
// decomposed() does not swallow it.
std::int32_t length_of(std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long for ICU");
    return static_cast<std::int32_t>(size);
}

// Runs an ICU function that writes into a buffer of a given capacity and
// answers the length it needs, once more with room enough when the first
// guess was too small.
template <typename Text, typename Fill>
Text filled(std::size_t guess, const char* what, Fill fill) {
    // A result that fills the buffer exactly leaves no room for ICU's closing NUL. That is a
    // warning, not a failure: "abc" converted with a guess of 3 succeeds at once, since the string
    // keeps its own terminator.
    Text out(guess, typename Text::value_type{});
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = fill(out.data(), length_of(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), typename Text::value_type{});
        // ICU functions return at once when the status already holds an error, so it must be
        // cleared before the second call.
        status = U_ZERO_ERROR;
        length = fill(out.data(), length, &status);
    }
    if (U_FAILURE(status)) throw std::runtime_error(fmt::format("ICU: {} failed ({})", what, static_cast<int>(status)));
    // The guess is usually too large; this cuts off the zero units behind the text.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

using CaseMapping = std::int32_t (*)(UChar*, std::int32_t, const UChar*, std::int32_t, const char*, UErrorCode*);

// The 8 spare units cover small growth, such as "ß" becoming "SS" (one unit to two). A text that
// grows further costs a second pass in filled().
std::u16string case_mapped(std::u16string_view text, CaseMapping mapping, const char* what) {
    // "" is the root locale: no language's rules.
    return filled<std::u16string>(text.size() + 8, what, [&](char16_t* out, std::int32_t capacity, UErrorCode* status) {
        return mapping(out, capacity, text.data(), length_of(text.size()), "", status);
    });
}

}  // namespace

std::u16string utf16_of(std::string_view utf8) {
    const Icu& functions = icu();
    // The byte count is always enough: "ä" takes two bytes and one unit, an emoji four bytes and
    // two units.
    return filled<std::u16string>(utf8.size(), "u_strFromUTF8WithSub",
                                  [&](char16_t* out, std::int32_t capacity, UErrorCode* status) {
                                      std::int32_t length = 0;
                                      functions.u_strFromUTF8WithSub(out, capacity, &length, utf8.data(),
                                                                     length_of(utf8.size()), 0xFFFD, nullptr, status);
                                      return length;
                                  });
}

std::string utf8_of(std::u16string_view utf16) {
    const Icu& functions = icu();
    // A UTF-16 unit needs three bytes at most; a surrogate pair takes four bytes where six are
    // reserved.
    return filled<std::string>(utf16.size() * 3, "u_strToUTF8WithSub",
                               [&](char* out, std::int32_t capacity, UErrorCode* status) {
                                   std::int32_t length = 0;
                                   functions.u_strToUTF8WithSub(out, capacity, &length, utf16.data(),
                                                                length_of(utf16.size()), 0xFFFD, nullptr, status);
                                   return length;
                               });
}

std::u16string lower_case(std::u16string_view text) { return case_mapped(text, icu().u_strToLower, "u_strToLower"); }

std::u16string upper_case(std::u16string_view text) { return case_mapped(text, icu().u_strToUpper, "u_strToUpper"); }

std::u16string decomposed(std::u16string_view text) {
    // Fetched outside the try block: UnicodeUnavailable is a std::runtime_error too, and the catch
    // below would otherwise hide a missing library behind the undecomposed text.
    const Icu& functions = icu();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = functions.unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return std::u16string(text);
    try {
        return filled<std::u16string>(text.size() + 8, "unorm2_normalize",
                                      [&](char16_t* out, std::int32_t capacity, UErrorCode* error) {
                                          return functions.unorm2_normalize(nfd, text.data(), length_of(text.size()),
                                                                            out, capacity, error);
                                      });
    } catch (const std::runtime_error&) {
        return std::u16string(text);
    }
}

bool has_property(char32_t c, UProperty property) {
    return icu().u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

std::int8_t character_type(char32_t c) { return icu().u_charType(static_cast<UChar32>(c)); }

std::expected<void, std::string> load_unicode_library(const char* file_name) {
    auto loaded = load(file_name);
    if (!loaded) return std::unexpected(loaded.error());
    return {};
}

}  // namespace trolvin
