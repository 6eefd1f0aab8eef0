#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <optional>

#include "moteur/erreurs.hpp"
#include "noyau/tache.hpp"

namespace quillax::test {

// The QApplication of a test program, on the platform its environment chose. A task failing
// while nobody awaits it is a fault of the code under test.
class ApplicationDeTest {
 public:
  explicit ApplicationDeTest(const char* nom) {
    qstrncpy(nom_, nom, sizeof nom_);
    application_.emplace(argc_, argv_);
    definirGestionnaireEchecs([](std::exception_ptr echec) {
      ADD_FAILURE() << "tâche en échec sans attente: " << texteErreur(echec).toStdString();
    });
  }
  ~ApplicationDeTest() { definirGestionnaireEchecs({}); }
  ApplicationDeTest(const ApplicationDeTest&) = delete;
  ApplicationDeTest& operator=(const ApplicationDeTest&) = delete;

 private:
  int argc_ = 1;
  char nom_[32] = {};
  char* argv_[2] = {nom_, nullptr};
  std::optional<QApplication> application_;
};

}  // namespace quillax::test
