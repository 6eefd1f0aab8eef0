/*
 * Folds text for searching through GLib: invalid bytes are replaced first, then case is folded,
 * characters are decomposed and their marks dropped. A search is folded by the same steps before
 * it is cut into words, so both sides compare byte for byte.
 */
#include "base/repli.hpp"

#include <glib.h>

#include <memory>

#include "base/utf8.hpp"

namespace quillax {

namespace {

// GLib allocates these strings, so they must go back through g_free, not delete.
struct LibererGlib {
  void operator()(gchar* texte) const { g_free(texte); }
};
using TexteGlib = std::unique_ptr<gchar, LibererGlib>;

}  // namespace

std::string replier(std::string_view texte) {
  const std::string propre = texte_utf8(texte);
  const TexteGlib plie(g_utf8_casefold(propre.data(), static_cast<gssize>(propre.size())));
  // Compatibility decomposition splits "é" into "e" and its accent, and
  // ligatures such as "ﬁ" into their letters; the marks are then dropped.
  const TexteGlib decompose(plie ? g_utf8_normalize(plie.get(), -1, G_NORMALIZE_NFKD) : nullptr);
  if (!decompose) return {};
  std::string replie;
  replie.reserve(propre.size());
  for (const gchar* p = decompose.get(); *p; p = g_utf8_next_char(p))
    if (!g_unichar_ismark(g_utf8_get_char(p))) replie.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  return replie;
}

std::vector<std::string> mots_replies(std::string_view requete) {
  const std::string replie = replier(requete);
  std::vector<std::string> mots;
  std::string mot;
  for (const gchar* p = replie.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c)) {
      // Two blanks in a row leave the word empty, and it is not kept.
      if (!mot.empty()) mots.push_back(std::move(mot));
      mot.clear();
      continue;
    }
    mot.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  // The last word has no blank after it to close it.
  if (!mot.empty()) mots.push_back(std::move(mot));
  return mots;
}

}  // namespace quillax
