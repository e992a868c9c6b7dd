# Turns one seed document into a C++ source that holds its bytes, so the
# program never reads the catalogue from disk.
#   -DINPUT=<json file> -DOUTPUT=<cpp file> -DFILE_NAME=<name shown in errors>
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
# Break the initialiser into lines of 16 bytes (CMake's regex has no {n}).
string(REPEAT "'\\\\x[0-9a-f][0-9a-f]'," 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${FILE_NAME} at build time; do not edit.
#include \"core/catalogue/seed_bundle.h\"

#include <array>

namespace trolvin {

namespace {

constexpr char kDocument[${byte_count} + 1] = {
    ${bytes}'\\0'};

constexpr std::array kDocuments = {
    SeedDocument{\"${FILE_NAME}\", std::string_view(kDocument, ${byte_count})},
};

}  // namespace

std::span<const SeedDocument> embedded_seed_documents() { return kDocuments; }

}  // namespace trolvin
")
