#pragma once

// Shared pieces of the review program: where pictures go, the two themes, the window sizes.
#include <QSize>
#include <QString>
#include <utility>

#include "apparence/theme.hpp"

class QWidget;

namespace quillax::test {
class MoteurAuthentifie;
class Xvfb;
}

namespace quillax::revue {

// The window as it opens, and the smallest the application allows.
inline const QSize GRANDE{1200, 780};
inline const QSize PETITE{940, 620};
// Both, with the suffix of their pictures' names.
inline const std::pair<QSize, QString> TAILLES[] = {{GRANDE, QString()}, {PETITE, QStringLiteral("-petite")}};

inline const std::pair<QString, Theme (*)()> THEMES[] = {{QStringLiteral("clair"), themeClair},
                                                          {QStringLiteral("sombre"), themeSombre}};

// Runs the event loop for `ms`, so that what was asked gets painted.
void patienter(int ms);

// Writes each picture as FOLDER/NAME-THEME.png and prints its path: a screen's two themes
// come side by side in a listing.
class Revue {
 public:
  explicit Revue(QString dossier) : dossier_(std::move(dossier)) {}

  // Gives the application the theme named `nom` for the pictures that follow.
  void choisirTheme(const QString& nom, const Theme& theme);
  const QString& theme() const { return theme_; }

  // The widget as it paints itself.
  void photographier(QWidget& ecran, const QString& nom);
  // What the X server shows over the frame of `fenetre` and of the windows open beside it
  // (its dialogs), all in one picture.
  void photographierEcran(QWidget& fenetre, const QString& nom);
  // A picture that could not be made, because its screen did not come.
  void manquer(const QString& nom);
  // The number of pictures that could not be made.
  int echecs() const { return echecs_; }

 private:
  void enregistrer(const class QPixmap& image, const QString& nom);

  QString dossier_;
  QString theme_;
  int echecs_ = 0;
};

// The groups of screens, each in both themes. `port`: the real engine's.
void revueDemarrage(Revue& revue);
// The library is empty at first; the gallery group fills it with a dozen captures.
void revueGalerie(Revue& revue, test::MoteurAuthentifie& moteur);
void revueGalerieErreur(Revue& revue, int port);
// The settings' rows of a Wayland session.
void revueReglagesWayland(Revue& revue, int port);
void revueCapture(Revue& revue, int port, test::Xvfb& xvfb);
void revueEditeur(Revue& revue, int port);

}  // namespace quillax::revue
