// Tests on real windows: a private Xvfb with openbox (two side-by-side displays when
// QUILLAX_DEUX_ECRANS is defined), then a QApplication (at scale 2 when QUILLAX_ECHELLE_2 is) on Qt's xcb platform over it, with a
// home and data folder of the test's own.
#include <gtest/gtest.h>

#include <memory>

#include "capture/bureau_x11.hpp"
#include "memoire.hpp"
#include "support/application_test.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/xvfb.hpp"

namespace {

// Borrowed from the environment's xvfb_: set once the server is built, cleared before it is
// destroyed.
quillax::test::Xvfb* xvfb = nullptr;

class EnvironnementX11 : public testing::Environment {
 public:
  void SetUp() override {
    // The memory policy the application's main sets: what the tests measure of memory is then
    // what the application would keep.
    quillax::rendre_grands_blocs();
    isolement_ = std::make_unique<quillax::test::EnvironnementIsole>();
#ifdef QUILLAX_DEUX_ECRANS
    xvfb_ = std::make_unique<quillax::test::Xvfb>(quillax::test::OptionsXvfb{2 * quillax::test::LARGEUR_ECRAN_X11,
                                                                             quillax::test::HAUTEUR_ECRAN_X11});
    quillax::test::outil({"xrandr", "--setmonitor", "GAUCHE", "1280/338x800/211+0+0", "screen"});
    quillax::test::outil({"xrandr", "--setmonitor", "DROITE", "1280/338x800/211+1280+0", "none"});
#else
    xvfb_ = std::make_unique<quillax::test::Xvfb>(
        quillax::test::OptionsXvfb{quillax::test::LARGEUR_ECRAN_X11, quillax::test::HAUTEUR_ECRAN_X11});
#endif
    xvfb = xvfb_.get();
    plateforme_ = std::make_unique<quillax::test::VariableTemporaire>("QT_QPA_PLATFORM", "xcb");
#ifdef QUILLAX_ECHELLE_2
    // A double-density display: two device pixels for each logical one.
    echelle_ = std::make_unique<quillax::test::VariableTemporaire>("QT_SCALE_FACTOR", "2");
#endif
    application_ = std::make_unique<quillax::test::ApplicationDeTest>("test-application-x11");
  }
  void TearDown() override {
    application_.reset();
    echelle_.reset();
    plateforme_.reset();
    xvfb = nullptr;
    xvfb_.reset();
    isolement_.reset();
  }

 private:
  std::unique_ptr<quillax::test::EnvironnementIsole> isolement_;
  std::unique_ptr<quillax::test::Xvfb> xvfb_;
  std::unique_ptr<quillax::test::VariableTemporaire> plateforme_;
  std::unique_ptr<quillax::test::VariableTemporaire> echelle_;
  std::unique_ptr<quillax::test::ApplicationDeTest> application_;
};

[[maybe_unused]] testing::Environment* const environnement = testing::AddGlobalTestEnvironment(new EnvironnementX11);

}  // namespace

// Valid only between SetUp and TearDown; outside them the pointer is null.
quillax::test::Xvfb& quillax::test::xvfbCourant() { return *xvfb; }
