#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/seed_bundle.h"

namespace trolvin {

// Fields joined by "|", the form every catalogue hash and seed key is taken over.
std::string join_fields(std::initializer_list<std::string_view> fields);

// SHA-256 over the sorted record lines of the bundle (keys after defaulting;
// `colors` is not part of it).
std::string bundle_hash(const std::vector<TemplateData>& records);

// The hash of the compiled-in bundle, worked out when the program was built
// (the build fails if that bundle does not load), so a start need not parse
// the catalogue only to find it unchanged.
std::string_view embedded_bundle_hash();

}  // namespace trolvin
