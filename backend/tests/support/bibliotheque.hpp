#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/image.hpp"
#include "base/json.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax::test {

// An image whose every pixel can be told from its position.
Image motif(int largeur, int hauteur, int canaux = 3);
// The pixel the motif puts at (x, y), channel c.
std::uint8_t motif_pixel(int x, int y, int c);
Image unie(int largeur, int hauteur, std::uint32_t rgba, int canaux = 4);

// The JSON body of a reply.
Json json(const httplib::Result& reponse);
// The address of a capture's record, or of one of its routes ("/image", "/recadrer"...).
std::string chemin(const Json& fiche, const std::string& suite = "");

// A real engine in a temporary data folder, with its token at hand.
class MoteurAuthentifie {
 public:
  explicit MoteurAuthentifie(OptionsMoteur options = {});

  httplib::Result get(const std::string& chemin);
  httplib::Result post(const std::string& chemin, const Json& corps);
  httplib::Result put(const std::string& chemin, const Json& corps);
  httplib::Result supprimer(const std::string& chemin);
  httplib::Result post_brut(const std::string& chemin, const std::string& corps, const std::string& type);
  httplib::Result post_multipart(const std::string& chemin, const httplib::MultipartFormDataItems& parties);

  // Imports the image as PNG through JSON; its record.
  Json importer(const Image& image);

  const EnvironnementIsole& isole() const { return isole_; }
  Moteur& moteur() { return moteur_; }
  // A client of its own that sends the token.
  httplib::Client client();

 private:
  EnvironnementIsole isole_;
  Moteur moteur_;
  httplib::Headers entetes_;
};

}  // namespace quillax::test
