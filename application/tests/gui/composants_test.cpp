/*
 * Checks the small shared widgets one by one, with no engine and no page stack: technical chip,
 * permission line, limited text, centred page, title bar, icon button and icons. Sizes are
 * compared with the font's own metrics, so they hold for whichever font is installed. Colours are
 * read back from rendered pixels, where antialiasing forces either a tolerance or a search for the
 * most opaque pixel. The icon button tests apply the dark theme, then the light one, to the same
 * button to show that it follows a change.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "composants/barre_titre.hpp"
#include "composants/bloc_message.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/chip_technique.hpp"
#include "composants/icones.hpp"
#include "composants/texte_limite.hpp"
#include "ecrans/reglages/ligne_autorisation.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

TEST(ChipTechnique, TexteMonoEtBloc) {
  ChipTechnique chip(QStringLiteral("1920x1080"));
  EXPECT_EQ(chip.font().pixelSize(), 11);
  EXPECT_TRUE(QFontInfo(chip.font()).fixedPitch());
  const QFontMetrics mesure(chip.font());
  // The chip adds 12 px to the text's width and 4 px to the font's height: a text 60 px wide in a
  // font 13 px high gives 72 by 17.
  EXPECT_EQ(chip.sizeHint(), QSize(mesure.horizontalAdvance("1920x1080") + 12, mesure.height() + 4));
  // Text and background share the palette's text colour and differ only in opacity, 75 % against 7
  // %, which keeps the chip readable in either theme.
  const QColor texte = chip.palette().color(QPalette::WindowText);
  EXPECT_EQ(chip.couleurTexte().rgb(), texte.rgb());
  EXPECT_NEAR(chip.couleurTexte().alphaF(), 0.75, 0.01);
  EXPECT_EQ(chip.couleurFond().rgb(), texte.rgb());
  EXPECT_NEAR(chip.couleurFond().alphaF(), 0.07, 0.01);

  // A given colour is used as it is, with its own alpha of 40 rather than the 7 %.
  const QColor accent(43, 95, 217, 40);
  EXPECT_EQ(ChipTechnique(QStringLiteral("annotée"), accent).couleurFond(), accent);
}

TEST(ChipTechnique, DessineSonBlocArrondi) {
  ChipTechnique chip(QStringLiteral("Zone"), QColor(Qt::red));
  chip.resize(chip.sizeHint());
  const QImage image = chip.grab().toImage();
  // Samples the top edge halfway along, where the block is filled, then the very corner, which the
  // rounding must leave uncovered.
  EXPECT_EQ(image.pixelColor(image.width() / 2, 1).rgb(), QColor(Qt::red).rgb()) << "fond donné";
  EXPECT_NE(image.pixelColor(0, 0).rgb(), QColor(Qt::red).rgb()) << "coin arrondi";
}

// Covers the three states, then the two buttons, then the line while a check is running.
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
    // The state text is found by its C++ type among all descendants; if there were several, the
    // last would be taken.
    const TexteLimite* etat = nullptr;
    for (const QWidget* enfant : ligne.findChildren<QWidget*>())
      if (auto* texte = dynamic_cast<const TexteLimite*>(enfant)) etat = texte;
    ASSERT_NE(etat, nullptr);
    // Comparing the two booleans checks both directions: red when refused, and not red when
    // granted or undetermined.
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

  // The second argument marks a check in progress. It renames the check button and disables both
  // buttons, so no second check can start meanwhile.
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
  // Heights are expected as whole multiples of the line spacing. The text fits on one line at 1000
  // px, and at 120 px and 40 px it stops at two lines however much is left over.
  const int pas = QFontMetrics(texte.font()).lineSpacing();
  EXPECT_EQ(texte.heightForWidth(1000), pas);
  EXPECT_EQ(texte.heightForWidth(120), 2 * pas);
  EXPECT_EQ(texte.heightForWidth(40), 2 * pas);
}

// A message of two lines and more shows whole on its page, from a wide page to a narrow one.
TEST(PageCentree, MessageLongEntierAToutesLesLargeurs) {
  const QString message = QStringLiteral(
      "Le fichier de cette capture est introuvable sur le disque: il a été déplacé ou supprimé hors de Quillax. "
      "Supprimez la capture de l'historique.");
  // A new label and page for each width, so that no layout from the previous round carries over.
  for (const int largeur : {940, 620, 360, 200}) {
    SCOPED_TRACE(largeur);
    QLabel* texte = texteCentre(message);
    std::unique_ptr<QWidget> page(pageCentree(texte));
    page->resize(largeur, 500);
    page->show();
    // The label's width is meaningful only once the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Needed height divided by line spacing gives the number of lines. Below two, the wrapping
    // would not be tested, so the case itself fails.
    const int lignes = texte->heightForWidth(texte->width()) / texte->fontMetrics().lineSpacing();
    EXPECT_GE(lignes, 2) << "le message tient en une ligne: le cas n'est pas exercé";
    // The label may be taller than its text needs, but never shorter, or the last lines would be
    // cut off.
    EXPECT_GE(texte->height(), texte->heightForWidth(texte->width()));
    EXPECT_LE(texte->width(), largeur);
  }
}

TEST(BarreTitre, RetourEtActions) {
  // The back button exists from the start and is merely hidden until montrerRetour() is called.
  BarreTitre sansRetour(QStringLiteral("Quillax"), QStringLiteral("capture d'écran souveraine"));
  sansRetour.show();
  auto* retourCache = sansRetour.findChild<BoutonIcone*>();
  ASSERT_NE(retourCache, nullptr);
  EXPECT_FALSE(retourCache->isVisible());

  BarreTitre barre(QStringLiteral("Réglages"));
  barre.montrerRetour();
  auto* action = new QPushButton(QStringLiteral("Enregistrer les réglages"));
  barre.ajouterAction(action);
  barre.resize(600, barre.height());
  barre.show();
  QCoreApplication::processEvents();
  auto* retour = barre.findChild<BoutonIcone*>();
  EXPECT_TRUE(retour->isVisible());
  EXPECT_EQ(retour->toolTip(), "Retour");
  // findChild returns the first label it meets; the assertion on its text makes sure that the
  // position below is the title's.
  const QLabel* titre = barre.findChild<QLabel*>();
  ASSERT_EQ(titre->text(), "Réglages");
  EXPECT_LT(retour->geometry().right(), titre->geometry().left()) << "retour avant le titre";
  // QRect::right() is the last pixel inside, hence the extra 1: with a margin of 8 in a width of
  // 600 it is 591.
  EXPECT_EQ(action->geometry().right(), 600 - 8 - 1) << "action au bout à droite";
  EXPECT_EQ(test::textesRognes(&barre), "");
  QSignalSpy retours(&barre, &BarreTitre::retour);
  QTest::mouseClick(retour, Qt::LeftButton);
  EXPECT_EQ(retours.size(), 1);
}

// The icon takes the button's text colour, in either theme, and follows a theme change.
TEST(BoutonIcone, PlatAvecInfobulleEtCouleurDuTheme) {
  BoutonIcone bouton(iconeActualiser, QStringLiteral("Actualiser la liste"));
  EXPECT_EQ(bouton.toolTip(), "Actualiser la liste");
  EXPECT_TRUE(bouton.autoRaise());
  EXPECT_EQ(bouton.size(), QSize(32, 32));
  for (const Theme& theme : {themeSombre(), themeClair()}) {
    SCOPED_TRACE(theme.sombre ? "sombre" : "clair");
    appliquerTheme(theme);
    // Lets the theme change reach the button, which then has to redraw its icon.
    QCoreApplication::processEvents();
    const QImage icone = bouton.icon().pixmap(24, 24).toImage();
    // Edges are partly transparent and may be slightly off in colour, so the most opaque pixel
    // stands for the icon's colour.
    QColor plusOpaque(Qt::transparent);
    for (int y = 0; y < icone.height(); ++y)
      for (int x = 0; x < icone.width(); ++x)
        if (icone.pixelColor(x, y).alpha() > plusOpaque.alpha()) plusOpaque = icone.pixelColor(x, y);
    EXPECT_EQ(plusOpaque.rgb(), theme.surSurface.rgb());
  }
}

// Disabled, the icon takes the theme's disabled text colour, and its own colour back once enabled.
TEST(BoutonIcone, InactifDansLesDeuxThemes) {
  BoutonIcone bouton(iconeAnnuler, QStringLiteral("Annuler"));
  // Captures the button by reference, so each call renders the icon in its present state, enabled
  // or not.
  const auto plusOpaque = [&] {
    const QImage icone = bouton.icon().pixmap(24, 24).toImage();
    QColor couleur(Qt::transparent);
    for (int y = 0; y < icone.height(); ++y)
      for (int x = 0; x < icone.width(); ++x)
        if (icone.pixelColor(x, y).alpha() > couleur.alpha()) couleur = icone.pixelColor(x, y);
    return couleur;
  };
  for (const Theme& theme : {themeSombre(), themeClair()}) {
    SCOPED_TRACE(theme.sombre ? "sombre" : "clair");
    appliquerTheme(theme);
    QCoreApplication::processEvents();
    bouton.setEnabled(false);
    const QColor inactive = plusOpaque();
    // The palette must hold the exact colour, while the rendered pixels below may be 3 steps off
    // after blending.
    EXPECT_EQ(bouton.palette().color(QPalette::Disabled, QPalette::ButtonText).rgba(), attenuee(theme.surSurface, 0.38).rgba());
    EXPECT_NEAR(inactive.red(), theme.surSurface.red(), 3);
    EXPECT_NEAR(inactive.blue(), theme.surSurface.blue(), 3);
    // Strokes at 38 % that cross add up, yet stay well short of the enabled icon's.
    EXPECT_LT(inactive.alphaF(), 0.8);
    bouton.setEnabled(true);
    // Back near full opacity, which shows that the faded icon wasn't kept after the button was
    // enabled again.
    EXPECT_GT(plusOpaque().alphaF(), 0.95);
  }
}

// Every icon draws something of its own colour, and no two look the same.
TEST(Icones, ToutesDistinctesEtDeLeurCouleur) {
  // The list is kept by hand: an icon that isn't added here is neither checked for its colour nor
  // compared with the others.
  const FabriqueIcone fabriques[] = {
      iconeErreur,    iconeCopier,    iconeRetour,        iconeActualiser, iconeFenetre,   iconeReglages,
      iconeRecherche, iconeEffacer,   iconeEcran,         iconeMinuteur,   iconeImporter,  iconeExporter,
      iconeEpingle,   iconeEpinglePleine, iconeSupprimer, iconeAutresActions, iconeAnnuler, iconeRetablir,
      iconeImageCassee,
      iconeSelection, iconeCrayon,    iconeLigne,         iconeFleche,     iconeRectangle, iconeEllipse,
      iconeSurligneur, iconeTexte,    iconeNumero,        iconeFlou,       iconePixel,     iconeRecadrage};
  const QColor rouge(200, 30, 30);
  std::vector<QImage> images;
  for (std::size_t i = 0; i < std::size(fabriques); ++i) {
    SCOPED_TRACE(i);
    // One common format without premultiplied colour, so that the images can be compared and their
    // channels read directly.
    const QImage image = fabriques[i](rouge).pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    int encres = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Faint pixels lose their colour to rounding: at alpha 5, a green of 30 is stored as 1 and
        // reads back as 51. Only pixels at least half opaque are judged and counted.
        if (pixel.alpha() < 128) continue;
        ++encres;
        // Antialiased edges come back from premultiplied pixels a few steps off.
        for (const auto& [obtenu, attendu] : {std::pair{pixel.red(), rouge.red()}, {pixel.green(), rouge.green()},
                                              {pixel.blue(), rouge.blue()}})
          EXPECT_NEAR(obtenu, attendu, 6) << x << "," << y;
      }
    // Guards against a blank or almost blank drawing, for which the colour checks above would have
    // nothing to judge.
    EXPECT_GT(encres, 40);
    // Compares with the earlier images only, so a pair is tested once; the current image is added
    // afterwards, or it would be compared with itself.
    for (std::size_t j = 0; j < images.size(); ++j) EXPECT_NE(images[j], image) << "pareille à " << j;
    images.push_back(image);
  }
}

}  // namespace
}  // namespace quillax
