// KWin's portal takes the screenshot without a question: the capture the command line
// hands over is stored at once, and the application never says it waits for the desktop.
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

}  // namespace
}  // namespace quillax
