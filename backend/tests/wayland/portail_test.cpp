// The portal's request and answer, against the stand-in portal on a private
// bus of the test's own user; no compositor needed.
#include <gtest/gtest.h>

#include <fstream>

#include "capture/core.hpp"
#include "capture/erreurs.hpp"
#include "integrations/session_dbus.hpp"
#include "plateformes/wayland/capture_portail.hpp"
#include "plateformes/wayland/wayland.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"
#include "wayland/bus_portail.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wayland::IssuePortail;

class Portail : public ::testing::Test {
 protected:
  Portail() {
    // Four by two pixels of three channels make the 24 bytes, all set to 9: a small but valid PNG
    // for the portal to name.
    std::ofstream(image_, std::ios::binary) << images::encoder_png(Image{4, 2, 3, std::vector<std::uint8_t>(24, 9)});
  }

  wayland::ReponsePortail demander(const std::string& mode, std::chrono::milliseconds limite = 5s) {
    const test::BusPortail portail(mode, image_);
    const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", portail.adresse());
    return wayland::capture_portail(limite, wayland::ModePortail::Entier);
  }

  test::DossierTemporaire dossier_;
  // Built from dossier_, which therefore has to be declared above it.
  fs::path image_ = dossier_.chemin() / "ecran.png";
};

TEST_F(Portail, IssueSelonLaReponse) {
  struct Cas {
    std::string mode;
    IssuePortail issue;
    std::string detail;
  };
  const Cas cas[] = {
      {"ancien", IssuePortail::Image, ""},
      {"refus", IssuePortail::Refus, ""},
      {"echec", IssuePortail::Echec, "réponse 2"},
  };
  for (const Cas& c : cas) {
    const auto reponse = demander(c.mode);
    EXPECT_EQ(reponse.issue, c.issue) << c.mode;
    EXPECT_EQ(reponse.detail, c.detail) << c.mode;
  }
  EXPECT_EQ(demander("ancien").fichier, image_);
}

TEST_F(Portail, SilenceAuDelaDuDelai) {
  const auto reponse = demander("silence", 300ms);
  EXPECT_EQ(reponse.issue, IssuePortail::Echec);
  EXPECT_EQ(reponse.detail, "pas de réponse dans le délai");
}

TEST_F(Portail, AbsentOuSansBus) {
  {
    // No socket exists at this path, so the connection itself fails. The block ends this override
    // before the next one begins.
    const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS",
                                       "unix:path=" + (dossier_.chemin() / "aucun").string());
    const auto reponse = wayland::capture_portail(1s, wayland::ModePortail::Entier);
    EXPECT_EQ(reponse.issue, IssuePortail::Echec);
    EXPECT_TRUE(reponse.detail.starts_with("bus de session injoignable")) << reponse.detail;
  }
  // Here the bus answers but no portal is on it, a failure the detail must tell apart from an
  // unreachable bus.
  const test::SessionDbus sans_portail(false);
  const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", sans_portail.adresse());
  const auto reponse = wayland::capture_portail(1s, wayland::ModePortail::Entier);
  EXPECT_EQ(reponse.issue, IssuePortail::Echec);
  EXPECT_TRUE(reponse.detail.starts_with("portail absent")) << reponse.detail;
}

// The portal's file goes once its picture is read, unless it was there before the request.
TEST_F(Portail, FichierRetireSeulementSIlEstNeuf) {
  const test::BusPortail portail("ancien", image_);
  const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", portail.adresse());

  // Dated an hour before the request, the file counts as the user's and survives. This case has to
  // come first, since the second one deletes the file.
  fs::last_write_time(image_, fs::file_time_type::clock::now() - 1h);
  auto image = capture::capturer_par_portail(5s);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->largeur, 4);
  EXPECT_TRUE(fs::exists(image_));

  fs::last_write_time(image_, fs::file_time_type::clock::now());
  image = capture::capturer_par_portail(5s);
  ASSERT_TRUE(image);
  EXPECT_FALSE(fs::exists(image_));
}

TEST_F(Portail, RefusEnCaptureRefusee) {
  const test::BusPortail portail("refus", image_);
  const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", portail.adresse());
  try {
    // The capture must throw; reaching the next line is the failure.
    capture::capturer_par_portail(5s);
    ADD_FAILURE() << "pas de refus";
  } catch (const capture::CaptureRefusee& e) {
    EXPECT_EQ(e.what(), capture::MESSAGE_AUTORISATION_DEFAUT);
  }
  EXPECT_TRUE(fs::exists(image_));
}

}  // namespace
}  // namespace quillax
