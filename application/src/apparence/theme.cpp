/*
 * Defines the light and dark colour sets, the font choices and the shared theme mode. Most colours
 * come from one seed hue: _construire fixes a chroma for each palette and picks tones from it,
 * with the tones largely swapped between the two brightnesses. The mode is a single observable
 * value, and deciding which colour set it leads to is left to its listeners.
 */
#include "apparence/theme.hpp"

#include <QFontDatabase>
#include <algorithm>

#include "apparence/tonalite.hpp"

namespace quillax {

namespace {

const QColor GRAINE{0x2B, 0x5F, 0xD9};
const QColor ENCRE{0x14, 0x16, 0x1C};
const QColor PAPIER{0xF7, 0xF5, 0xF0};

// Chromas of the tonal palettes, after the design system's own: primary from the seed,
// secondary muted, neutrals nearly grey.
constexpr double CHROMA_SECONDAIRE = 16;
constexpr double CHROMA_NEUTRE = 4;
constexpr double CHROMA_NEUTRE_VARIANTE = 8;

// Qt tries the families in order and turns to the style hint when none is installed.
QFont police(const QStringList& familles, QFont::StyleHint indice, int taille, QFont::Weight poids) {
  QFont resultat;
  resultat.setFamilies(familles);
  resultat.setStyleHint(indice);
  resultat.setPixelSize(taille);
  resultat.setWeight(poids);
  return resultat;
}

}  // namespace

QColor attenuee(QColor couleur, double opacite) {
  // Replaces the alpha instead of scaling it, so a colour that was already translucent loses its
  // former opacity.
  couleur.setAlphaF(static_cast<float>(opacite));
  return couleur;
}

Theme _construire(bool sombre) {
  // The floor of 48 keeps the primary palette vivid even if the seed is changed to a dull colour.
  const double chromaPrimaire = std::max(chromaDe(GRAINE), 48.0);
  auto primaire = [&](double ton) { return couleurTonale(GRAINE, chromaPrimaire, ton); };
  auto secondaire = [&](double ton) { return couleurTonale(GRAINE, CHROMA_SECONDAIRE, ton); };
  auto neutre = [&](double ton) { return couleurTonale(GRAINE, CHROMA_NEUTRE, ton); };
  auto variante = [&](double ton) { return couleurTonale(GRAINE, CHROMA_NEUTRE_VARIANTE, ton); };

  Theme t;
  t.sombre = sombre;
  t.graine = GRAINE;
  // Each background and the colour drawn on it need tones far apart: the light secondary container
  // is 90 with 10 on top, the dark one 30 with 90. Change such tones in pairs to keep the text
  // readable.
  if (!sombre) {
    t.primaire = GRAINE;
    t.surPrimaire = primaire(100);
    t.conteneurPrimaire = primaire(90);
    t.surConteneurPrimaire = primaire(10);
    t.secondaireConteneur = secondaire(90);
    t.surSecondaireConteneur = secondaire(10);
    t.surface = PAPIER;
    t.surSurface = neutre(10);
    t.surSurfaceVariante = variante(30);
    t.surfaceConteneur = neutre(94);
    t.contour = variante(50);
    t.contourVariante = variante(80);
    t.infobulleFond = ENCRE;
    t.infobulleTexte = Qt::white;
    t.notificationFond = ENCRE;
    t.notificationTexte = PAPIER;
  } else {
    t.primaire = QColor(0x7A, 0x9B, 0xEF);
    t.surPrimaire = primaire(20);
    t.conteneurPrimaire = primaire(30);
    t.surConteneurPrimaire = primaire(90);
    t.secondaireConteneur = secondaire(30);
    t.surSecondaireConteneur = secondaire(90);
    t.surface = QColor(0x12, 0x15, 0x1D);
    t.surSurface = neutre(90);
    t.surSurfaceVariante = variante(80);
    t.surfaceConteneur = neutre(12);
    t.contour = variante(60);
    t.contourVariante = variante(30);
    t.infobulleFond = PAPIER;
    t.infobulleTexte = ENCRE;
    t.notificationFond = PAPIER;
    t.notificationTexte = ENCRE;
  }
  return t;
}

Theme themeClair() { return _construire(false); }
Theme themeSombre() { return _construire(true); }

QFont policeTitre(int taille, QFont::Weight poids, bool italique) {
  QFont resultat = police({"Georgia", "DejaVu Serif", "Liberation Serif", "Noto Serif"}, QFont::Serif, taille, poids);
  resultat.setItalic(italique);
  return resultat;
}

QFont policeMono(int taille, QFont::Weight poids) {
  return police({"Menlo", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"}, QFont::Monospace, taille,
                poids);
}

QFont policeInterface(int taille, QFont::Weight poids) {
  // The first name is known to Apple systems only; elsewhere the family that Qt reports for the
  // system is the next candidate.
  const QString systeme = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return police({".AppleSystemUIFont", systeme, "DejaVu Sans"}, QFont::SansSerif, taille, poids);
}

ModeTheme modeDepuisReglage(const QString& reglage) {
  if (reglage == QLatin1String("clair")) return ModeTheme::clair;
  if (reglage == QLatin1String("sombre")) return ModeTheme::sombre;
  // The match is exact and case-sensitive, so "Clair" or an empty setting ends here too.
  return ModeTheme::systeme;
}

void ValeurModeTheme::definir(ModeTheme valeur) {
  // Setting the same mode again emits nothing, which spares listeners a needless restyling.
  if (valeur == valeur_) return;
  valeur_ = valeur;
  emit change(valeur_);
}

ValeurModeTheme& modeTheme() {
  // Created on first use and deliberately not deleted, so it stays valid while other static
  // objects are destroyed at exit.
  static auto* instance = new ValeurModeTheme;
  return *instance;
}

}  // namespace quillax
