/*
 * Sends one blocking HTTP POST through libcurl and returns its status and body. Both posting
 * functions fill an Echange on their own stack: preparer checks the address and sets the common
 * options, the caller adds headers and body, then executer runs the transfer while recevoir
 * gathers the answer. A failure at any of these stages leaves as EchecEchange, whereas an HTTP
 * error status is an ordinary Reponse. Exchanges share nothing but libcurl's global state, set up
 * once.
 */
#include "services/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>

namespace quillax::http_client {

namespace {

constexpr std::string_view REMPLACEMENT = "\xEF\xBF\xBD";

// Global set-up must not race between request threads; call_once makes later callers wait until
// the first has finished.
void initialiser() {
  static std::once_flag fait;
  std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One deleter for every libcurl type, picked by overload on the pointer. The char* overload is for
// strings libcurl allocated, which must go back through curl_free.
struct LibererCurl {
  void operator()(CURL* poignee) const { curl_easy_cleanup(poignee); }
  void operator()(CURLU* adresse) const { curl_url_cleanup(adresse); }
  void operator()(curl_slist* liste) const { curl_slist_free_all(liste); }
  void operator()(curl_mime* formulaire) const { curl_mime_free(formulaire); }
  void operator()(char* texte) const { curl_free(texte); }
};
template <typename T>
using Tenu = std::unique_ptr<T, LibererCurl>;

// A part the address lacks is reported by libcurl as an error and becomes nullopt. The text is
// copied into the result before tenu frees it.
std::optional<std::string> partie(CURLU* adresse, CURLUPart quelle) {
  char* brut = nullptr;
  if (curl_url_get(adresse, quelle, &brut, 0) != CURLUE_OK) return std::nullopt;
  const Tenu<char> tenu(brut);
  return std::string(brut);
}

// Parsed without guessing a scheme: "localhost:11434" is not an address here.
Tenu<CURLU> adresse_utilisable(const std::string& url) {
  Tenu<CURLU> adresse(curl_url());
  if (!adresse || curl_url_set(adresse.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    throw EchecEchange(Echec::AdresseInvalide);
  const auto schema = partie(adresse.get(), CURLUPART_SCHEME);
  const auto hote = partie(adresse.get(), CURLUPART_HOST);
  if (!schema || (*schema != "http" && *schema != "https") || !hote || hote->empty())
    throw EchecEchange(Echec::AdresseInvalide);
  return adresse;
}

// Groups libcurl's codes into the few kinds shown to the user; a code not listed, such as running
// out of memory, becomes Autre.
Echec classer(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Echec::AdresseInvalide;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Echec::HoteIntrouvable;
    case CURLE_COULDNT_CONNECT:
      return Echec::ConnexionImpossible;
    case CURLE_OPERATION_TIMEDOUT:
      return Echec::DelaiDepasse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_USE_SSL_FAILED:
      return Echec::ConnexionSecurisee;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return Echec::EchangeInterrompu;
    default:
      return Echec::Autre;
  }
}

// One request and everything its handle points at. The handle comes last so
// that it is cleaned up first, while the rest still lives.
struct Echange {
  Tenu<CURLU> adresse;
  Tenu<curl_slist> en_tetes;
  Tenu<curl_mime> formulaire;
  std::string recu;
  bool trop_grand = false;
  Tenu<CURL> poignee;
};

// libcurl calls this for each piece of the body, and a return value other than the piece's size
// aborts the transfer. The limit is checked before appending: a body of exactly 16,777,216 bytes
// is kept, one byte more sets trop_grand.
std::size_t recevoir(char* donnees, std::size_t taille, std::size_t nombre, void* donnee) {
  auto& echange = *static_cast<Echange*>(donnee);
  const std::size_t n = taille * nombre;
  if (echange.recu.size() + n > TAILLE_MAX_REPONSE) {
    echange.trop_grand = true;
    return 0;  // ends the transfer
  }
  echange.recu.append(donnees, n);
  return n;
}

// Fills the Echange in place because the handle keeps raw pointers to it and to its address; it
// must not be moved or destroyed before the transfer ends.
void preparer(Echange& echange, const std::string& url, std::chrono::milliseconds delai) {
  echange.adresse = adresse_utilisable(url);
  initialiser();
  echange.poignee.reset(curl_easy_init());
  if (!echange.poignee) throw EchecEchange(Echec::Autre);
  CURL* p = echange.poignee.get();
  curl_easy_setopt(p, CURLOPT_CURLU, echange.adresse.get());
  curl_easy_setopt(p, CURLOPT_PROTOCOLS_STR, "http,https");
  // Request threads run side by side: no signals for name resolution time-outs.
  curl_easy_setopt(p, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(p, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(delai.count()));
  // This limit covers the connection too, so the two do not add up. libcurl reads 0 here as no
  // limit.
  curl_easy_setopt(p, CURLOPT_TIMEOUT_MS, static_cast<long>(delai.count()));
  curl_easy_setopt(p, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(p, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(p, CURLOPT_WRITEFUNCTION, recevoir);
  curl_easy_setopt(p, CURLOPT_WRITEDATA, &echange);
}

Reponse executer(Echange& echange) {
  const CURLcode code = curl_easy_perform(echange.poignee.get());
  // Tested before the code: recevoir's abort also makes curl_easy_perform fail, with a write error
  // that classer would turn into Autre.
  if (echange.trop_grand) throw EchecEchange(Echec::ReponseTropGrande);
  if (code != CURLE_OK) throw EchecEchange(classer(code));
  Reponse reponse;
  curl_easy_getinfo(echange.poignee.get(), CURLINFO_RESPONSE_CODE, &reponse.statut);
  reponse.corps = std::move(echange.recu);
  return reponse;
}

// libcurl copies each string, so the vector need not outlive the call. An empty vector gives a
// null list, which leaves libcurl's default headers.
Tenu<curl_slist> liste_en_tetes(const std::vector<std::string>& en_tetes) {
  curl_slist* liste = nullptr;
  for (const auto& e : en_tetes) {
    // A failed append returns null and leaves the old list allocated, hence the separate variable
    // and the explicit free.
    curl_slist* suite = curl_slist_append(liste, e.c_str());
    if (!suite) {
      curl_slist_free_all(liste);
      throw EchecEchange(Echec::Autre);
    }
    liste = suite;
  }
  return Tenu<curl_slist>(liste);
}

// Length of the UTF-8 sequence at the start of `octets`, 0 when it is not one.
std::size_t sequence_utf8(std::string_view octets) {
  const auto o = [&](std::size_t i) { return static_cast<unsigned char>(octets[i]); };
  const unsigned char tete = o(0);
  if (tete < 0x80) return 1;
  std::size_t longueur = 0;
  unsigned char bas = 0x80, haut = 0xBF;  // range allowed for the second byte
  if (tete >= 0xC2 && tete <= 0xDF) longueur = 2;
  else if (tete >= 0xE0 && tete <= 0xEF) {
    longueur = 3;
    if (tete == 0xE0) bas = 0xA0;   // overlong
    if (tete == 0xED) haut = 0x9F;  // surrogates
  } else if (tete >= 0xF0 && tete <= 0xF4) {
    longueur = 4;
    if (tete == 0xF0) bas = 0x90;   // overlong
    if (tete == 0xF4) haut = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first and guards the reads of the following bytes.
  if (octets.size() < longueur || o(1) < bas || o(1) > haut) return 0;
  for (std::size_t i = 2; i < longueur; ++i)
    if (o(i) < 0x80 || o(i) > 0xBF) return 0;
  return longueur;
}

}  // namespace

std::string_view nom_court(Echec echec) {
  switch (echec) {
    case Echec::AdresseInvalide: return "adresse invalide";
    case Echec::HoteIntrouvable: return "hôte introuvable";
    case Echec::ConnexionImpossible: return "connexion impossible";
    case Echec::DelaiDepasse: return "délai dépassé";
    case Echec::ConnexionSecurisee: return "connexion sécurisée impossible";
    case Echec::EchangeInterrompu: return "échange interrompu";
    case Echec::ReponseTropGrande: return "réponse trop volumineuse";
    case Echec::Autre: break;
  }
  return "erreur réseau";
}

// Each pass yields one character, valid or replaced, so the count is in code points, not bytes.
// With a limit of 2, the bytes 61 FF 62 give "a" and one U+FFFD.
std::string Reponse::debut_du_texte(std::size_t caracteres) const {
  std::string texte;
  std::string_view reste = corps;
  for (std::size_t n = 0; n < caracteres && !reste.empty(); ++n) {
    const std::size_t longueur = sequence_utf8(reste);
    if (longueur == 0) {
      texte += REMPLACEMENT;
      // Skipping a single byte lets reading resume at the next valid character; a body cut after
      // E2 82 ends in two replacements.
      reste.remove_prefix(1);
    } else {
      texte += reste.substr(0, longueur);
      reste.remove_prefix(longueur);
    }
  }
  return texte;
}

Reponse poster_json(const std::string& url, const std::string& corps, std::chrono::milliseconds delai) {
  Echange echange;
  preparer(echange, url, delai);
  CURL* p = echange.poignee.get();
  echange.en_tetes = liste_en_tetes({"Content-Type: application/json"});
  curl_easy_setopt(p, CURLOPT_HTTPHEADER, echange.en_tetes.get());
  // With an explicit size libcurl does not look for a terminating zero byte in the body.
  curl_easy_setopt(p, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corps.size()));
  // libcurl keeps this pointer without copying; corps outlives the transfer because executer
  // returns only once it is over.
  curl_easy_setopt(p, CURLOPT_POSTFIELDS, corps.data());
  return executer(echange);
}

Reponse poster_fichier(const std::string& url, const std::vector<std::string>& en_tetes, const PartieFichier& partie,
                       std::chrono::milliseconds delai) {
  Echange echange;
  preparer(echange, url, delai);
  CURL* p = echange.poignee.get();
  echange.en_tetes = liste_en_tetes(en_tetes);
  curl_easy_setopt(p, CURLOPT_HTTPHEADER, echange.en_tetes.get());
  // The form is tied to this easy handle, and Echange keeps it alive until the transfer is done.
  echange.formulaire.reset(curl_mime_init(p));
  curl_mimepart* fichier = echange.formulaire ? curl_mime_addpart(echange.formulaire.get()) : nullptr;
  // These calls copy their strings and bytes into the form. The data goes with its length, so zero
  // bytes in the file are preserved.
  if (!fichier || curl_mime_name(fichier, partie.champ.c_str()) != CURLE_OK ||
      curl_mime_filename(fichier, partie.nom.c_str()) != CURLE_OK ||
      curl_mime_type(fichier, partie.type.c_str()) != CURLE_OK ||
      curl_mime_data(fichier, partie.octets.data(), partie.octets.size()) != CURLE_OK)
    throw EchecEchange(Echec::Autre);
  curl_easy_setopt(p, CURLOPT_MIMEPOST, echange.formulaire.get());
  return executer(echange);
}

}  // namespace quillax::http_client
