// Tests under a real Wayland compositor: a headless sway with two outputs of
// different sizes and scales, then a QApplication on Qt's Wayland platform
// connected to it, with a home and data folder of the test's own. Where sway
// cannot start every test skips with the reason.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/application_test.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/environnement_wayland.hpp"

namespace {

using quillax::test::VariableTemporaire;

quillax::test::SessionSway* sway = nullptr;
std::string raison;

// HEADLESS-1 at scale 2: its 800 × 600 pixels make 400 × 300 logical units, and
// the second output starts at 400 in logical units but inside the first's pixels.
const std::vector<quillax::test::SortieSway> SORTIES{
    {"HEADLESS-1", 800, 600, 0, 0, 2, "#ff0000"},
    {"HEADLESS-2", 640, 480, 400, 0, 1, "#00ff00"},
};

class EnvironnementWayland : public testing::Environment {
 public:
  void SetUp() override {
    isolement_ = std::make_unique<quillax::test::EnvironnementIsole>();
    try {
      sway_.emplace(SORTIES);
      sway = &*sway_;
      // The session's socket and runtime folder, without its HOME: the test keeps its own.
      for (const auto& [nom, valeur] : sway_->environnement())
        if (nom != "HOME") variables_.push_back(std::make_unique<VariableTemporaire>(nom, valeur));
      variables_.push_back(std::make_unique<VariableTemporaire>("QT_QPA_PLATFORM", "wayland"));
      // The X server of whoever runs the tests must not be chosen instead.
      variables_.push_back(std::make_unique<VariableTemporaire>("DISPLAY", std::nullopt));
    } catch (const quillax::test::SwayIndisponible& e) {
      raison = e.what();
      // Off screen: the fixtures can still build their widgets, then skip.
      variables_.push_back(std::make_unique<VariableTemporaire>("QT_QPA_PLATFORM", "offscreen"));
    }
    application_ = std::make_unique<quillax::test::ApplicationDeTest>("test-app-wayland");
  }
  void TearDown() override {
    application_.reset();
    variables_.clear();
    sway = nullptr;
    sway_.reset();
    isolement_.reset();
  }

 private:
  std::unique_ptr<quillax::test::EnvironnementIsole> isolement_;
  std::optional<quillax::test::SessionSway> sway_;
  std::vector<std::unique_ptr<VariableTemporaire>> variables_;
  std::unique_ptr<quillax::test::ApplicationDeTest> application_;
};

[[maybe_unused]] testing::Environment* const environnement =
    testing::AddGlobalTestEnvironment(new EnvironnementWayland);

}  // namespace

quillax::test::SessionSway* quillax::test::swayCourant() { return sway; }
const std::string& quillax::test::raisonSansWayland() { return raison; }
