/*
 * Drives the drop-down and the switch as live widgets, through code, keyboard and mouse, and
 * compares what they report with what was chosen. The switch's colours are read twice, from its
 * accessors and from the pixels of a grab. The theme belongs to the whole application, so the test
 * that changes it puts the light one back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "apparence/theme_qt.hpp"
#include "composants/interrupteur.hpp"
#include "composants/menu_deroulant.hpp"

namespace quillax {
namespace {

TEST(MenuDeroulant, MontreEtRendLaValeurChoisie) {
  MenuDeroulant<int> retard;
  for (const auto& [libelle, valeur] : {std::pair{"Sans retard", 0}, {"Retard 3 s", 3}, {"Retard 5 s", 5}})
    retard.ajouter(QString::fromUtf8(libelle), valeur);
  std::vector<int> choix;
  retard.surChoix([&](const int& valeur) { choix.push_back(valeur); });

  EXPECT_TRUE(retard.montrer(5));
  EXPECT_EQ(retard.currentText(), "Retard 5 s");
  EXPECT_EQ(retard.valeur(), 5);
  EXPECT_FALSE(retard.montrer(10)) << "valeur absente";
  // A value missing from the list leaves the selection where it was.
  EXPECT_EQ(retard.valeur(), 5);
  EXPECT_TRUE(choix.empty()) << "montrer n'est pas un choix";

  retard.show();
  // From the third entry, Up moves to the second: value 3, reported once to the callback, unlike
  // the selections made by montrer.
  QTest::keyClick(&retard, Qt::Key_Up);
  EXPECT_EQ(choix, std::vector<int>{3});
  EXPECT_EQ(retard.valeur(), 3);

  retard.vider();
  EXPECT_EQ(retard.valeur(), std::nullopt);
}

TEST(MenuDeroulant, ValeursDeToutType) {
  MenuDeroulant<QString> apres;
  apres.ajouter(QStringLiteral("Ouvrir l'éditeur"), QStringLiteral("editeur"));
  apres.ajouter(QStringLiteral("Copier au presse-papiers, sans ouvrir"), QStringLiteral("copier"));
  EXPECT_EQ(apres.valeur(), QStringLiteral("editeur")) << "le premier au départ";
  EXPECT_TRUE(apres.montrer(QStringLiteral("copier")));
  EXPECT_EQ(apres.currentText(), "Copier au presse-papiers, sans ouvrir");
}

TEST(Interrupteur, BasculeEtCouleursDuTheme) {
  Interrupteur interrupteur;
  QSignalSpy bascules(&interrupteur, &QAbstractButton::toggled);
  interrupteur.resize(interrupteur.sizeHint());
  interrupteur.show();
  for (const Theme& theme : {themeClair(), themeSombre()}) {
    SCOPED_TRACE(theme.sombre ? "sombre" : "clair");
    appliquerTheme(theme);
    QCoreApplication::processEvents();
    interrupteur.setChecked(false);
    EXPECT_EQ(interrupteur.couleurPiste().alpha(), 0) << "piste vide";
    QTest::mouseClick(&interrupteur, Qt::LeftButton);
    EXPECT_TRUE(interrupteur.isChecked());
    EXPECT_EQ(interrupteur.couleurPiste(), theme.primaire);
    EXPECT_EQ(interrupteur.couleurPouce(), theme.surPrimaire);
    // The thumb sits at the right when on.
    const QImage image = interrupteur.grab().toImage();
    const int milieu = image.height() / 2;
    // Both samples lie eight pixels in from an edge at mid-height: the thumb on the right, the
    // track on the left.
    EXPECT_EQ(image.pixelColor(image.width() - 8, milieu).rgb(), theme.surPrimaire.rgb());
    EXPECT_EQ(image.pixelColor(8, milieu).rgb(), theme.primaire.rgb());
  }
  // The first setChecked(false) changes nothing. The first click, the second pass's
  // setChecked(false) and its click make the three signals.
  EXPECT_EQ(bascules.size(), 3);
  appliquerTheme(themeClair());
}

}  // namespace
}  // namespace quillax
