#pragma once

#include <QString>
#include <optional>

#include "noyau/tache.hpp"

namespace quillax {

class ApiQuillax;
class EcranEditeur;

// The editor's engine actions on its capture: copy, export, crop, delete, pin, text
// recognition, analysis and upload. Each runs one at a time through the screen's guard and
// reports through the screen; those that send the image somewhere save it silently first.
// The screen owns them and wires its buttons and keys to them.
class ActionsEditeur {
 public:
  ActionsEditeur(EcranEditeur& ecran, ApiQuillax& api);
  ActionsEditeur(const ActionsEditeur&) = delete;
  ActionsEditeur& operator=(const ActionsEditeur&) = delete;

  Tache<void> _copier();
  // The default format when `format` is nothing; `choisir` asks where to write the file.
  Tache<void> _exporter(bool choisir = false, std::optional<QString> format = std::nullopt);
  // Cuts the crop rectangle into a new capture and puts its editor in the screen's place.
  Tache<void> _appliquerRecadrage();
  Tache<void> _supprimerCapture();
  Tache<void> _basculerEpingle();
  Tache<void> _lancerOcr();
  Tache<void> _lancerAnalyse();
  Tache<void> _envoyerCirrano();

 private:
  EcranEditeur& ecran_;
  ApiQuillax& api_;
};

}  // namespace quillax
