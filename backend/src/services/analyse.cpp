/*
 * Sends an image and a question to an Ollama server and sorts the outcome into a result. Empty
 * settings take their defaults, then the image goes as Base64 inside a single JSON request. A
 * timeout, an oversized answer, an unreachable server or an HTTP error becomes a message in the
 * result, while an unusable address throws.
 */
#include "services/analyse.hpp"

#include <stdexcept>

#include "base/base64.hpp"
#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "services/http_client.hpp"

namespace quillax::analyse {

namespace {

constexpr std::string_view PAGE_TELECHARGEMENT = "https://ollama.com/download";
constexpr std::size_t LONGUEUR_EXTRAIT = 200;

// The path added later brings its own slash: "host//" becomes "host", then "host/api/generate".
std::string sans_barres_finales(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// A false disponible is kept for a server that could not be reached; true with a message means it
// counts as present but gave no usable answer.
Resultat echec(bool disponible, std::string message) { return Resultat{disponible, "", std::move(message)}; }

}  // namespace

Json en_json(const Resultat& resultat) {
  return Json{{"disponible", resultat.disponible}, {"reponse", resultat.reponse}, {"message", resultat.message}};
}

Resultat analyser(const std::filesystem::path& chemin, const std::string& url, const std::string& modele,
                  const std::string& question, std::chrono::milliseconds delai) {
  const std::string base = sans_barres_finales(url.empty() ? std::string(URL_DEFAUT) : url);
  const std::string nom_modele = modele.empty() ? std::string(MODELE_DEFAUT) : modele;
  std::string invite = rogner(question);
  // Tested after rogner, so a question it reduces to nothing also gets the default.
  if (invite.empty()) invite = QUESTION_DEFAUT;

  // With "stream" off the answer comes as one JSON object, which the single parse below relies on.
  // The image is read outside the try block, so a read failure goes straight to the caller.
  const Json requete{{"model", nom_modele},
                     {"prompt", invite},
                     {"images", Json::array({encoder_base64(lire_fichier(chemin, "Image illisible: "))})},
                     {"stream", false}};
  http_client::Reponse reponse;
  try {
    reponse = http_client::poster_json(base + "/api/generate", requete.dump(), delai);
  } catch (const http_client::EchecEchange& e) {
    switch (e.echec()) {
      case http_client::Echec::AdresseInvalide:
        throw std::invalid_argument("Adresse Ollama inutilisable: " + base);
      case http_client::Echec::DelaiDepasse:
        return echec(true, "Analyse trop longue (délai dépassé).");
      case http_client::Echec::ReponseTropGrande:
        return echec(true, "Ollama a répondu: " + std::string(http_client::nom_court(e.echec())) + ".");
      default:
        return echec(false, "Ollama injoignable sur " + base + ". Installez-le depuis " +
                                std::string(PAGE_TELECHARGEMENT) + " puis: ollama pull " + nom_modele);
    }
  }
  // Tested before the general error range, which would otherwise catch 404 and lose the advice to
  // pull the model.
  if (reponse.statut == 404) return echec(true, "Modèle « " + nom_modele + " » absent. Lancez: ollama pull " + nom_modele);
  if (reponse.statut >= 400)
    return echec(true, "Ollama a répondu " + std::to_string(reponse.statut) + ": " +
                           reponse.debut_du_texte(LONGUEUR_EXTRAIT));

  const Json corps = Json::parse(reponse.corps);
  // A JSON answer without a text "response" gives an empty reponse, with disponible still true and
  // no message.
  const Json* texte = corps.is_object() && corps.contains("response") ? &corps["response"] : nullptr;
  return Resultat{true, texte && texte->is_string() ? rogner(texte->get<std::string>()) : "", ""};
}

}  // namespace quillax::analyse
