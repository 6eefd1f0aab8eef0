// KWin's portal takes the screenshot without a question: the capture the command line
// hands over is stored at once, and the application never says it waits for the desktop.
// Its GlobalShortcuts portal binds Quillax's shortcuts, and one pressed starts its capture.
#include <QTest>

#include "wayland/application_bureau.hpp"

namespace quillax {
namespace {

using test::ApplicationBureau;
using test::LIMITE_BUREAU_MS;

TEST_F(ApplicationBureau, LaCaptureSuitSansAttendreLeBureau) {
  bureau->fixer_permission_capture(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(lancer());
  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_BUREAU_MS)) << journal().toStdString();
  EXPECT_FALSE(journal().contains("Autorisez Quillax")) << journal().toStdString();
}

// The desktop presses the shortcut as kglobalaccel does for its keys; the portal passes it
// on as Activated.
TEST_F(ApplicationBureau, LeRaccourciDuBureauLanceLaCapture) {
  bureau->fixer_permission_capture(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(lancer());
  for (const char* lien : {"capture-ecran à Meta+Alt+1", "capture-zone à Meta+Alt+2", "capture-fenetre à Meta+Alt+3"})
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains(QStringLiteral("raccourcis: le bureau lie ") + lien); },
                                LIMITE_BUREAU_MS))
        << lien << "\n" << journal().toStdString();
  EXPECT_EQ(images(), 0);
  bureau->executer({"gdbus", "call", "--session", "-d", "org.kde.kglobalaccel", "-o", "/component/quillax", "-m",
                    "org.kde.kglobalaccel.Component.invokeShortcut", "capture-ecran"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_BUREAU_MS)) << journal().toStdString();
}

}  // namespace
}  // namespace quillax
