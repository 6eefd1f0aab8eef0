// The tests need a QApplication (widgets, network, processes) on Qt's offscreen platform,
// and a home and data folder of their own even where a test forgets to set them.
#include <gtest/gtest.h>

#include <memory>

#include "support/application_test.hpp"
#include "support/dossier_temporaire.hpp"

namespace {

class EnvironnementQt : public testing::Environment {
 public:
  void SetUp() override {
    isolement_ = std::make_unique<quillax::test::EnvironnementIsole>();
    application_ = std::make_unique<quillax::test::ApplicationDeTest>("test-application");
  }
  void TearDown() override {
    application_.reset();
    isolement_.reset();
  }

 private:
  std::unique_ptr<quillax::test::EnvironnementIsole> isolement_;
  std::unique_ptr<quillax::test::ApplicationDeTest> application_;
};

[[maybe_unused]] testing::Environment* const environnement = testing::AddGlobalTestEnvironment(new EnvironnementQt);

}  // namespace
