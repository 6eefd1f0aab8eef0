// The toolkit's own texts, those of the file dialogs and of the text fields' menu, in French.
#include <gtest/gtest.h>

#include <QApplication>

#include "coquille/traductions.hpp"

namespace quillax {
namespace {

TEST(TraductionsQt, DialoguesEtMenusDeQtEnFrancais) {
  ASSERT_TRUE(installerTraductionsQt(*qApp));
  const struct {
    const char* contexte;
    const char* anglais;
    const char* francais;
  } cas[] = {{"QPlatformTheme", "Cancel", "Annuler"},
             {"QFileDialog", "Look in:", "Voir dans :"},
             {"QLineEdit", "&Paste", "Co&ller"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.anglais);
    EXPECT_EQ(QCoreApplication::translate(c.contexte, c.anglais), QString::fromUtf8(c.francais));
  }
}

}  // namespace
}  // namespace quillax
