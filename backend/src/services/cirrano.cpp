/*
 * Uploads a capture to the configured server and reports the link it sends back. televerser stops
 * at once when no address is set; otherwise it builds the target, posts the file with the token,
 * if there is one, as a bearer header, and looks for a link in the reply. The outcome of the
 * exchange travels in Resultat: either a link, or an empty link with a message saying why.
 */
#include "services/cirrano.hpp"

#include <stdexcept>
#include <vector>

#include "base/fichiers.hpp"
#include "services/http_client.hpp"

namespace quillax::cirrano {

namespace {

constexpr std::size_t LONGUEUR_EXTRAIT = 200;

// One slash joins the two parts whatever the settings hold: "host/" and "/envoi" give
// "host/envoi".
std::string cible(std::string url, std::string_view route) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (route.empty()) route = ROUTE_DEFAUT;
  while (!route.empty() && route.front() == '/') route.remove_prefix(1);
  return url + "/" + std::string(route);
}

// A server may echo the token in its error text; it must not reach the message.
std::string masquer(std::string texte, const std::string& jeton) {
  if (jeton.empty()) return texte;
  // The search resumes after the three asterisks just written. Without that, a token such as "*"
  // would be found again in its own mask and the loop would not end.
  for (auto position = texte.find(jeton); position != std::string::npos; position = texte.find(jeton, position + 3))
    texte.replace(position, jeton.size(), "***");
  return texte;
}

std::string texte_non_vide(const Json& objet, const char* membre) {
  const auto it = objet.find(membre);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string lien_de(const std::string& corps) {
  // With exceptions off, a body that is not JSON yields a discarded value, which is no object and
  // so gives no link.
  const Json reponse = Json::parse(corps, nullptr, false);
  if (!reponse.is_object()) return "";
  std::string lien = texte_non_vide(reponse, "lien");
  // "lien" wins; "url" serves when "lien" is missing, empty or not text.
  return lien.empty() ? texte_non_vide(reponse, "url") : lien;
}

}  // namespace

Json en_json(const Resultat& resultat) {
  return Json{{"disponible", resultat.disponible}, {"lien", resultat.lien}, {"message", resultat.message}};
}

std::string nom_televerse(const std::string& uuid) { return "quillax_" + uuid.substr(0, 8) + ".png"; }

Resultat televerser(const std::filesystem::path& chemin, const std::string& url, const std::string& route,
                    const std::string& jeton, const std::string& nom, std::chrono::milliseconds delai) {
  // The one case that sets disponible to false; the file is not even read.
  if (url.empty())
    return Resultat{false, "", "Cirrano n'est pas configuré. Renseignez l'URL et le jeton dans Réglages > Cirrano."};

  const http_client::PartieFichier partie{"fichier", nom, "image/png", lire_fichier(chemin, "Image illisible: ")};
  std::vector<std::string> en_tetes;
  if (!jeton.empty()) en_tetes.push_back("Authorization: Bearer " + jeton);
  http_client::Reponse reponse;
  try {
    reponse = http_client::poster_fichier(cible(url, route), en_tetes, partie, delai);
  } catch (const http_client::EchecEchange& e) {
    return Resultat{true, "", "Téléversement impossible: " + std::string(e.what())};
  }
  if (reponse.statut >= 400) {
    // Masked before the excerpt is cut: a cut in the middle of the token would leave its beginning
    // visible, and the search for the whole token would miss it.
    reponse.corps = masquer(std::move(reponse.corps), jeton);
    return Resultat{true, "",
                    "Cirrano a répondu " + std::to_string(reponse.statut) + ": " +
                        reponse.debut_du_texte(LONGUEUR_EXTRAIT)};
  }
  std::string lien = lien_de(reponse.corps);
  if (lien.empty()) return Resultat{true, "", "Téléversé, mais aucun lien renvoyé par le serveur."};
  return Resultat{true, std::move(lien), ""};
}

}  // namespace quillax::cirrano
