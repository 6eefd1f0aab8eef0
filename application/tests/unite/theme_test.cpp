/*
 * Checks the two themes, the tonal colours, the fonts, the theme mode and their effect on Qt. Many
 * tests loop over a table or over both themes, with SCOPED_TRACE naming the failing case. Colours
 * are first checked on Theme alone; the ThemeQt tests then follow the same values into the
 * palette, the style sheet and its fragments. The tooltip test goes through appliquerTheme, which
 * changes application-wide state, so the last theme applied there outlives it.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <QFontInfo>
#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QToolTip>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "apparence/tonalite.hpp"

namespace quillax {
namespace {

// The WCAG contrast ratio: channels are linearised, weighted into a luminance, then the lighter is
// divided by the darker. The order of the arguments does not matter and alpha is ignored. Black on
// white gives (1 + 0.05) / (0 + 0.05) = 21, the maximum; two equal colours give 1.
double contraste(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tooltips and notifications are expected inverted: near-black in the light theme, near-white in
// the dark one.
TEST(Theme, CouleursFixees) {
  const struct {
    const char* nom;
    Theme theme;
    QColor primaire, surface, infobulleFond, infobulleTexte, notificationFond, notificationTexte;
  } cas[] = {
      {"clair", themeClair(), QColor("#2B5FD9"), QColor("#F7F5F0"), QColor("#14161C"), QColor("#FFFFFF"),
       QColor("#14161C"), QColor("#F7F5F0")},
      {"sombre", themeSombre(), QColor("#7A9BEF"), QColor("#12151D"), QColor("#F7F5F0"), QColor("#14161C"),
       QColor("#F7F5F0"), QColor("#14161C")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The seed is common to both themes, although the dark primary, #7A9BEF, is a lighter colour
    // than it.
    EXPECT_EQ(c.theme.graine, QColor("#2B5FD9"));
    EXPECT_EQ(c.theme.primaire, c.primaire);
    EXPECT_EQ(c.theme.surface, c.surface);
    EXPECT_EQ(c.theme.infobulleFond, c.infobulleFond);
    EXPECT_EQ(c.theme.infobulleTexte, c.infobulleTexte);
    EXPECT_EQ(c.theme.notificationFond, c.notificationFond);
    EXPECT_EQ(c.theme.notificationTexte, c.notificationTexte);
  }
  EXPECT_FALSE(themeClair().sombre);
  EXPECT_TRUE(themeSombre().sombre);
}

// The derived roles must stay readable: text on its surface and on the primary colour.
TEST(Theme, RolesDerivesLisibles) {
  for (const Theme& t : {themeClair(), themeSombre()}) {
    SCOPED_TRACE(t.sombre ? "sombre" : "clair");
    // Body text is held to more than 4.5, the WCAG AA minimum for normal text that the other pairs
    // must reach.
    EXPECT_GE(contraste(t.surSurface, t.surface), 10.0);
    EXPECT_GE(contraste(t.surSurfaceVariante, t.surface), 4.5);
    EXPECT_GE(contraste(t.surPrimaire, t.primaire), 4.5);
    EXPECT_GE(contraste(t.surSecondaireConteneur, t.secondaireConteneur), 4.5);
    EXPECT_GE(contraste(t.surConteneurPrimaire, t.conteneurPrimaire), 4.5);
  }
  // The ratio is the same when text and background are swapped, so the tones settle the direction:
  // dark text in the light theme, light text in the dark one.
  EXPECT_LT(tonDe(themeClair().surSurface), 20);
  EXPECT_GT(tonDe(themeSombre().surSurface), 80);
}

TEST(Tonalite, TonEtTeinteRespectes) {
  const QColor graine("#2B5FD9");
  for (double ton : {0.0, 10.0, 30.0, 50.0, 80.0, 90.0, 100.0}) {
    SCOPED_TRACE(ton);
    const QColor c = couleurTonale(graine, 48, ton);
    // The tone is measured back from a colour whose channels were rounded, hence the tolerance of
    // 1.
    EXPECT_NEAR(tonDe(c), ton, 1.0);
  }
  // At both ends the tone wins over the requested chroma of 48: the result must be exactly white
  // or black.
  EXPECT_EQ(couleurTonale(graine, 48, 100), QColor(Qt::white));
  EXPECT_EQ(couleurTonale(graine, 48, 0), QColor(Qt::black));
  const QColor bleu = couleurTonale(graine, 40, 50);
  EXPECT_GT(bleu.blue(), bleu.red());
  // A low requested chroma must give a near grey, whatever the chroma of the seed.
  EXPECT_LT(chromaDe(couleurTonale(graine, 4, 50)), 5);
}

TEST(Theme, PolicesAvecRepliInstalle) {
  const QStringList installees = QFontDatabase::families();
  const struct {
    const char* nom;
    QFont police;
    QFont::StyleHint indice;
  } cas[] = {{"titre", policeTitre(20, QFont::DemiBold), QFont::Serif},
             {"mono", policeMono(12), QFont::Monospace},
             {"interface", policeInterface(), QFont::SansSerif}};
  for (const auto& [nom, police, indice] : cas) {
    SCOPED_TRACE(nom);
    EXPECT_EQ(police.styleHint(), indice);
    // QFontInfo reports the font Qt really resolved, whereas QFont only repeats what was asked
    // for.
    const QString trouvee = QFontInfo(police).family();
    EXPECT_TRUE(installees.contains(trouvee)) << trouvee.toStdString();
    const QStringList familles = police.families();
    // At least one requested family must be installed, so that the match does not rest on the
    // style hint alone.
    EXPECT_TRUE(std::any_of(familles.begin(), familles.end(), [&](const QString& f) { return installees.contains(f); }));
  }
  EXPECT_EQ(policeTitre(40).pixelSize(), 40);
  EXPECT_TRUE(policeTitre(15, QFont::Normal, true).italic());
  EXPECT_EQ(QFontInfo(policeMono(12)).fixedPitch(), true);
  // The preferred family heads the request list even on a machine that lacks it.
  EXPECT_EQ(policeMono(12).families().first(), "Menlo");
  EXPECT_EQ(policeTitre(12).families().first(), "Georgia");
}

TEST(ModeTheme, DepuisLeReglage) {
  EXPECT_EQ(modeDepuisReglage("clair"), ModeTheme::clair);
  EXPECT_EQ(modeDepuisReglage("sombre"), ModeTheme::sombre);
  // The match is exact: "Sombre" with a capital falls back to the system mode, as do the empty and
  // unknown values.
  for (const char* autre : {"systeme", "", "Sombre", "noir"}) EXPECT_EQ(modeDepuisReglage(autre), ModeTheme::systeme);
}

// Four calls give two signals: the first sets the initial value again and the third repeats
// "sombre".
TEST(ModeTheme, PrevientSeulementDesChangements) {
  ValeurModeTheme valeur;
  QSignalSpy changements(&valeur, &ValeurModeTheme::change);
  EXPECT_EQ(valeur.valeur(), ModeTheme::systeme);
  valeur.definir(ModeTheme::systeme);
  valeur.definir(ModeTheme::sombre);
  valeur.definir(ModeTheme::sombre);
  valeur.definir(ModeTheme::clair);
  // Fatal, because the lines below index into the recorded signals.
  ASSERT_EQ(changements.size(), 2);
  EXPECT_EQ(changements[0][0].value<ModeTheme>(), ModeTheme::sombre);
  EXPECT_EQ(changements[1][0].value<ModeTheme>(), ModeTheme::clair);
}

TEST(ThemeQt, InfobullesInverseesApresUneDemiSeconde) {
  // Applying both themes in a row shows that the second replaces what the first left in the global
  // state.
  for (const Theme& t : {themeSombre(), themeClair()}) {
    appliquerTheme(t);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), t.infobulleFond);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), t.infobulleTexte);
    EXPECT_EQ(themeCourant(), t);
    EXPECT_EQ(qApp->styleSheet(), feuilleDeStyle(t));
  }
}

TEST(ThemeQt, PaletteEtFeuilleDeStyle) {
  for (const Theme& t : {themeClair(), themeSombre()}) {
    const QPalette p = paletteDe(t);
    EXPECT_EQ(p.color(QPalette::Window), t.surface);
    EXPECT_EQ(p.color(QPalette::WindowText), t.surSurface);
    EXPECT_EQ(p.color(QPalette::Highlight), t.primaire);
    EXPECT_EQ(p.color(QPalette::ToolTipBase), t.infobulleFond);
    EXPECT_EQ(p.color(QPalette::ToolTipText), t.infobulleTexte);
    const QString feuille = feuilleDeStyle(t);
    EXPECT_TRUE(feuille.contains(QStringLiteral("border-radius: 4px"))) << "infobulles";
    EXPECT_TRUE(feuille.contains(QStringLiteral("border-radius: 6px"))) << "boutons et champs";
    // QString::arg placeholders start with a percent sign, so one left over is a parameter never
    // filled in. The sheet therefore cannot use a literal percent either.
    EXPECT_FALSE(feuille.contains('%')) << "tous les paramètres remplacés";
  }
}

// One fragment per kind of control, each in the sheet, each following the theme, none with a
// colour left unnamed.
TEST(ThemeQt, FragmentsParComposant) {
  const struct {
    const char* nom;
    QString (*fragment)(const Theme&);
    const char* selecteur;
  } cas[] = {{"infobulles", fragmentInfobulles, "QToolTip"},
             {"boutons", fragmentBoutons, "QPushButton[variante=\"plein\"]"},
             {"boutons icônes", fragmentBoutonsIcones, "QToolButton[variante=\"icone\"]:hover"},
             {"champs", fragmentChamps, "QLineEdit:focus"},
             {"menus", fragmentMenus, "QMenu::item:selected"},
             {"déroulants", fragmentDeroulants, "QComboBox QAbstractItemView"},
             {"curseurs", fragmentCurseurs, "QSlider::handle:horizontal"},
             {"barres de défilement", fragmentBarresDefilement, "QScrollBar::handle"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString clair = c.fragment(themeClair());
    const QString sombre = c.fragment(themeSombre());
    EXPECT_TRUE(clair.contains(QString::fromUtf8(c.selecteur)));
    // An @ still in the text would be a colour name that was not replaced.
    EXPECT_FALSE(clair.contains('@'));
    EXPECT_FALSE(sombre.contains('@'));
    EXPECT_NE(clair, sombre);
    // The sheet must hold the fragment verbatim, so a fragment that is written but not added to it
    // fails here.
    EXPECT_TRUE(feuilleDeStyle(themeClair()).contains(clair));
  }
  // The dark primary #7A9BEF in decimal: 7A is 122, 9B is 155, EF is 239, with an opaque alpha of
  // 255.
  const QString curseurs = fragmentCurseurs(themeSombre());
  EXPECT_TRUE(curseurs.contains(QStringLiteral("rgba(122, 155, 239, 255)"))) << "primaire sombre";
}

}  // namespace
}  // namespace quillax
