#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillax::http_client {

// Why an exchange ended without any HTTP status.
enum class Echec {
  AdresseInvalide,
  HoteIntrouvable,
  ConnexionImpossible,
  DelaiDepasse,
  ConnexionSecurisee,
  EchangeInterrompu,
  ReponseTropGrande,
  Autre,
};

// Short French name of a kind of failure, shown to the user.
std::string_view nom_court(Echec echec);

// An exchange that got no HTTP answer; its message is the short name only, so
// that nothing of the request (address, headers) ever reaches a message.
class EchecEchange : public std::runtime_error {
 public:
  explicit EchecEchange(Echec echec) : std::runtime_error(std::string(nom_court(echec))), echec_(echec) {}
  Echec echec() const { return echec_; }

 private:
  Echec echec_;
};

// Whatever a server sends, no more is kept of its answer's body.
inline constexpr std::size_t TAILLE_MAX_REPONSE = 16 << 20;

struct Reponse {
  long statut = 0;
  std::string corps;

  // The first `caracteres` characters of the body read as UTF-8, any byte
  // that is not UTF-8 replaced by U+FFFD.
  std::string debut_du_texte(std::size_t caracteres) const;
};

struct PartieFichier {
  std::string champ;
  std::string nom;
  std::string type;
  std::string octets;
};

// Only http and https addresses with a host, scheme written out, are used.
// Both calls throw EchecEchange when no HTTP answer came back; the limit
// bounds the connection and the whole exchange. TLS uses the system's
// certificates and always verifies the peer.
Reponse poster_json(const std::string& url, const std::string& corps, std::chrono::milliseconds delai);
Reponse poster_fichier(const std::string& url, const std::vector<std::string>& en_tetes, const PartieFichier& partie,
                       std::chrono::milliseconds delai);

}  // namespace quillax::http_client
