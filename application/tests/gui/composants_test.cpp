#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "composants/texte_limite.hpp"
#include "composants/chip_technique.hpp"
#include "ecrans/ligne_autorisation.hpp"
#include "support/widgets.hpp"
#include "theme.hpp"

namespace quillax {
namespace {

TEST(ChipTechnique, TexteMonoEtBloc) {
  ChipTechnique chip(QStringLiteral("1920x1080"));
  EXPECT_EQ(chip.font().pixelSize(), 11);
  EXPECT_TRUE(QFontInfo(chip.font()).fixedPitch());
  const QFontMetrics mesure(chip.font());
  EXPECT_EQ(chip.sizeHint(), QSize(mesure.horizontalAdvance("1920x1080") + 12, mesure.height() + 4));
  const QColor texte = chip.palette().color(QPalette::WindowText);
  EXPECT_EQ(chip.couleurTexte().rgb(), texte.rgb());
  EXPECT_NEAR(chip.couleurTexte().alphaF(), 0.75, 0.01);
  EXPECT_EQ(chip.couleurFond().rgb(), texte.rgb());
  EXPECT_NEAR(chip.couleurFond().alphaF(), 0.07, 0.01);

  const QColor accent(43, 95, 217, 40);
  EXPECT_EQ(ChipTechnique(QStringLiteral("annotée"), accent).couleurFond(), accent);
}

TEST(ChipTechnique, DessineSonBlocArrondi) {
  ChipTechnique chip(QStringLiteral("Zone"), QColor(Qt::red));
  chip.resize(chip.sizeHint());
  const QImage image = chip.grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, 1).rgb(), QColor(Qt::red).rgb()) << "fond donné";
  EXPECT_NE(image.pixelColor(0, 0).rgb(), QColor(Qt::red).rgb()) << "coin arrondi";
}

TEST(LigneAutorisationEcran, EtatsEtVerification) {
  const struct {
    std::optional<bool> etat;
    const char* texte;
    bool rouge;
  } cas[] = {{true, "accordée", false}, {false, "refusée: aucune capture possible", true},
             {std::nullopt, "indéterminée", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    LigneAutorisationEcran ligne(c.etat, false);
    EXPECT_EQ(ligne.texteEtat(), QString::fromUtf8(c.texte));
    const TexteLimite* etat = nullptr;
    for (const QWidget* enfant : ligne.findChildren<QWidget*>())
      if (auto* texte = dynamic_cast<const TexteLimite*>(enfant)) etat = texte;
    ASSERT_NE(etat, nullptr);
    EXPECT_EQ(etat->palette().color(QPalette::WindowText) == ROUGE_ERREUR, c.rouge);
    EXPECT_EQ(QFontInfo(etat->font()).fixedPitch(), true);
  }

  LigneAutorisationEcran ligne(true, false);
  const QStringList textes = test::textesVisibles(&ligne);
  for (const char* attendu : {"Enregistrement de l'écran", "Réglages Système", "Vérifier"})
    EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu;
  QSignalSpy verifications(&ligne, &LigneAutorisationEcran::verifier);
  QTest::mouseClick(test::bouton(&ligne, QStringLiteral("Vérifier")), Qt::LeftButton);
  EXPECT_EQ(verifications.size(), 1);

  ligne.definir(true, true);
  auto* encours = test::bouton(&ligne, QStringLiteral("Vérification…"));
  ASSERT_NE(encours, nullptr);
  EXPECT_FALSE(encours->isEnabled());
  EXPECT_FALSE(test::bouton(&ligne, QStringLiteral("Réglages Système"))->isEnabled());
}

TEST(TexteLimite, DeuxLignesAuPlusAvecEllipse) {
  TexteLimite texte(2);
  texte.setFont(policeMono(12));
  texte.definirTexte(QStringLiteral("refusée: aucune capture possible, et encore bien d'autres mots qui débordent"));
  const int pas = QFontMetrics(texte.font()).lineSpacing();
  EXPECT_EQ(texte.heightForWidth(1000), pas);
  EXPECT_EQ(texte.heightForWidth(120), 2 * pas);
  EXPECT_EQ(texte.heightForWidth(40), 2 * pas);
}

}  // namespace
}  // namespace quillax
