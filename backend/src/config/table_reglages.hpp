#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.hpp"

namespace quillax::config {

// One row per user setting: key, default and domain. A row with choices is a
// choice key, a row with bounds a bounded whole number, any other free text.
struct Reglage {
  std::string_view cle;
  std::string_view defaut;
  std::span<const std::string_view> choix;
  std::optional<std::pair<std::int64_t, std::int64_t>> bornes;
};

std::span<const Reglage> REGLAGES_DEFAUT();
const Reglage* trouver_reglage(std::string_view cle);

// The value brought back into the key's domain; cle must be a setting key.
std::string normaliser_reglage(std::string_view cle, const Json& valeur);

}  // namespace quillax::config
