// The area selector on a real desktop at scale 2: full screen over the monitor, at its
// logical size (half its pixels), whichever way the desktop lays monitors out.
#include <QTest>

#include "support/attente.hpp"
#include "wayland/application_bureau.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::ApplicationBureau;
using test::LIMITE_BUREAU_MS;

TEST_F(ApplicationBureau, LeSelecteurCouvreLEcranAEchelleDeux) {
  bureau->fixer_permission_capture("yes");
  ASSERT_NO_FATAL_FAILURE(lancer());
  const QStringList zone = commande({"zone"});
  QProcess::execute(zone.front(), zone.mid(1));
  const std::string pilote = (test::dossierProgrammes() / fs::path(QUILLAX_PILOTE_ACCESSIBLE).filename()).string();
  const std::string taille = "taille=" + std::to_string(test::LARGEUR_ECRAN_BUREAU / 2) + "x" +
                             std::to_string(test::HAUTEUR_ECRAN_BUREAU / 2);
  EXPECT_NO_THROW(bureau->executer({"/usr/bin/python3", pilote, "Quillax", taille})) << journal().toStdString();
  EXPECT_TRUE(journal().contains("capture zone: début")) << journal().toStdString();
}

}  // namespace
}  // namespace quillax
