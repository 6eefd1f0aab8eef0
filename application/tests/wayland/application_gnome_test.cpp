// GNOME asks once whether programs may take screenshots: the application says it waits for
// that answer, which is given here with the keyboard as a user would (a virtual one, through
// Mutter), and the capture follows; the settings' button has a refusal forgotten.
#include <QTest>

#include "ecrans/reglages/ligne_refus_bureau.hpp"
#include "support/attente.hpp"
#include "wayland/application_bureau.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::ApplicationBureau;
using test::LIMITE_BUREAU_MS;

TEST_F(ApplicationBureau, LaCaptureAttendLaReponseDuBureauPuisSuit) {
  bureau->fixer_permission_capture(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(lancer());

  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains("Autorisez Quillax dans la fenêtre du bureau…"); },
                              LIMITE_BUREAU_MS))
      << journal().toStdString();
  EXPECT_EQ(images(), 0);

  // Tab to "Allow", then Return.
  bureau->executer({(test::dossierProgrammes() / fs::path(QUILLAX_CLAVIER_DISTANT).filename()).string(), "ff09", "ff0d"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_BUREAU_MS)) << journal().toStdString();
  EXPECT_EQ(bureau->permission_capture(), "yes");
}

// The settings' button has the desktop forget a refusal, through the engine the
// application started.
TEST_F(ApplicationBureau, LeBoutonDesReglagesFaitOublierLeRefus) {
  ASSERT_NO_FATAL_FAILURE(lancer());
  bureau->fixer_permission_capture("no");
  // The engine's token is in the application's data folder.
  const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  LigneRefusBureau ligne(api);
  ligne.bouton()->click();
  EXPECT_FALSE(ligne.bouton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ligne.bouton()->isEnabled(); }, LIMITE_BUREAU_MS));
  EXPECT_EQ(bureau->permission_capture(), std::nullopt);
}

}  // namespace
}  // namespace quillax
