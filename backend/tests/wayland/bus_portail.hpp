#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/dossier_temporaire.hpp"
#include "wayland/session_sway.hpp"

namespace quillax::test {

// A private session bus whose desktop portal is the stand-in
// quillax-portail-factice in the given mode (see that program), with
// `fichier` as its picture. Run as the sway session's user, with its
// variables, when a session is given. Ready when the constructor returns
// (the portal's name is owned); everything ends with the object.
class BusPortail {
 public:
  BusPortail(const std::string& mode, const std::filesystem::path& fichier, const SessionSway* session = nullptr);
  ~BusPortail();
  BusPortail(const BusPortail&) = delete;
  BusPortail& operator=(const BusPortail&) = delete;

  const std::string& adresse() const { return adresse_; }
  // The options of every Screenshot call, one line each.
  std::string journal() const;

 private:
  void terminer();

  DossierTemporaire dossier_;
  pid_t groupe_ = -1;
  int entree_ = -1;  // the bus lasts while this end stays open
  std::string adresse_;
};

}  // namespace quillax::test
