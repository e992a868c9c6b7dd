#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/template_list_item.h"
#include "core/support/app_context.h"

namespace trolvin {

// Every template that is not deprecated, sorted by maker, product and English colour name.
std::expected<std::vector<TemplateListItem>, std::string> get_custom_templates(const AppContext& app);

std::expected<std::vector<TemplateListItem>, std::string> search_custom_templates(
    const AppContext& app, std::string_view query, std::optional<std::int64_t> limit);

// Creates a custom template (id below 1) or changes one; system templates are
// never changed.
std::expected<void, std::string> save_custom_template(const AppContext& app, const TemplateListItem& item);

std::expected<void, std::string> delete_custom_template(const AppContext& app, std::int64_t id);

}  // namespace trolvin
