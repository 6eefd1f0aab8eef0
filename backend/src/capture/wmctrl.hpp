#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/enregistrements.hpp"

namespace quillax::capture {

inline constexpr int LARGEUR_MIN_FENETRE = 80;
inline constexpr int HAUTEUR_MIN_FENETRE = 60;

struct LigneWmctrl {
  Fenetre fenetre;  // application left empty
  std::int64_t pid = 0;
};

// One line of `wmctrl -lpG`: identifier (0x…), desktop, process, x, y, width,
// height, machine, then the title with its inner spaces. Nothing for a line to
// skip: fewer than nine fields, desktop -1 (shown on every desktop), or a
// number that does not read.
std::optional<LigneWmctrl> lire_ligne_wmctrl(std::string_view ligne);

// The windows of the whole output, named by `application(pid)`, those smaller
// than LARGEUR_MIN_FENETRE × HAUTEUR_MIN_FENETRE left out.
std::vector<Fenetre> fenetres_wmctrl(std::string_view sortie,
                                     const std::function<std::string(std::int64_t)>& application);

}  // namespace quillax::capture
