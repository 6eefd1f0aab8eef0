#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

namespace quillax {

inline const QColor ROUGE_ERREUR{0xC0, 0x2E, 0x1D};

// The colours of one brightness: three fixed (seed, primary, surface), the others derived
// from the seed by tone, and the inverted boxes of tooltips and notifications.
struct Theme {
  bool sombre = false;
  QColor graine;
  QColor primaire;
  QColor surPrimaire;
  QColor conteneurPrimaire;
  QColor surConteneurPrimaire;
  QColor secondaireConteneur;
  QColor surSecondaireConteneur;
  QColor surface;
  QColor surSurface;
  QColor surSurfaceVariante;
  QColor surfaceConteneur;
  QColor contour;
  QColor contourVariante;
  QColor infobulleFond;
  QColor infobulleTexte;
  QColor notificationFond;
  QColor notificationTexte;

  bool operator==(const Theme&) const = default;
};

Theme _construire(bool sombre);
Theme themeClair();
Theme themeSombre();

// `couleur` at `opacite` (0 to 1).
QColor attenuee(QColor couleur, double opacite);

// Faces, in logical pixels: the serif of titles, the monospace of technical values and the
// system's interface face, each with a fallback that Linux has.
QFont policeTitre(int taille, QFont::Weight poids = QFont::Normal, bool italique = false);
QFont policeMono(int taille, QFont::Weight poids = QFont::Normal);
QFont policeInterface(int taille = 13, QFont::Weight poids = QFont::Normal);

enum class ModeTheme { systeme, clair, sombre };

// "clair" and "sombre" choose their mode, anything else follows the system.
ModeTheme modeDepuisReglage(const QString& reglage);

// The application-wide theme mode; listeners are told of every change.
class ValeurModeTheme : public QObject {
  Q_OBJECT

 public:
  ModeTheme valeur() const { return valeur_; }
  void definir(ModeTheme valeur);

 signals:
  void change(ModeTheme valeur);

 private:
  ModeTheme valeur_ = ModeTheme::systeme;
};

ValeurModeTheme& modeTheme();

}  // namespace quillax
