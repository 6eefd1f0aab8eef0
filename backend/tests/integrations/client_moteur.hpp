#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

#include "base/json.hpp"
#include "support/moteur.hpp"

namespace quillax::test {

// Calls to a real engine with the local token read from its data folder.
class ClientMoteur {
 public:
  ClientMoteur(const Moteur& moteur, std::filesystem::path donnees);

  httplib::Result get(const std::string& chemin) const;
  httplib::Result post(const std::string& chemin, const std::string& corps = "") const;
  httplib::Result put(const std::string& chemin, const Json& corps) const;
  httplib::Result supprimer(const std::string& chemin) const;

  // A capture made of these PNG bytes, through the import route; its record.
  Json importer(const std::string& png) const;
  // The settings object after writing these settings.
  Json regler(const Json& reglages) const;

 private:
  httplib::Headers jeton() const;
  httplib::Client client() const;

  const Moteur& moteur_;
  std::filesystem::path donnees_;
};

}  // namespace quillax::test
