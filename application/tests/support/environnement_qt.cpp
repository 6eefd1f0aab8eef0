// The tests need a QApplication (widgets, network, processes) on Qt's offscreen platform,
// and a home and data folder of their own even where a test forgets to set them. A task
// failing while nobody awaits it is a fault of the code under test.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "api.hpp"
#include "support/dossier_temporaire.hpp"
#include "tache.hpp"

namespace {

class EnvironnementQt : public testing::Environment {
 public:
  void SetUp() override {
    isolement_ = std::make_unique<quillax::test::EnvironnementIsole>();
    application_ = std::make_unique<QApplication>(argc_, argv_);
    quillax::definirGestionnaireEchecs([](std::exception_ptr echec) {
      ADD_FAILURE() << "tâche en échec sans attente: " << quillax::texteErreur(echec).toStdString();
    });
  }
  void TearDown() override {
    quillax::definirGestionnaireEchecs({});
    application_.reset();
    isolement_.reset();
  }

 private:
  int argc_ = 1;
  char nom_[32] = "test-application";
  char* argv_[2] = {nom_, nullptr};
  std::unique_ptr<quillax::test::EnvironnementIsole> isolement_;
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const environnement = testing::AddGlobalTestEnvironment(new EnvironnementQt);

}  // namespace
