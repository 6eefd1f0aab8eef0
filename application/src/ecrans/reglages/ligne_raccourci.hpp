#pragma once

#include <QWidget>

#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

// The settings row of one global capture shortcut: the keys bound on this desktop. Under
// Wayland, the keys the desktop's portal gave it, kept up to date, or else the command line
// to bind and where.
class LigneRaccourci : public QWidget {
  Q_OBJECT

 public:
  static inline const QString SOUS_TITRE_PORTAIL =
      QStringLiteral("Touches données par le bureau: ses réglages du clavier les changent.");
  static inline const QString SOUS_TITRE_SANS_TOUCHE = QStringLiteral(
      "Le bureau n'a donné aucune touche: choisissez-en une dans ses réglages du clavier, groupe « quillax ».");
  static inline const QString SOUS_TITRE_COMMANDE =
      QStringLiteral("Liez cette commande à une touche dans les réglages du clavier de votre bureau.");

  // `nom` is the shortcut's name with the portal; `commande` the text shown without it.
  LigneRaccourci(const QString& libelle, const QString& nom, const QString& commande, Bureau bureau,
                 QWidget* parent = nullptr);

 private:
  void _construire();

  QString libelle_;
  QString nom_;
  QString commande_;
  Bureau bureau_;
  QWidget* contenu_ = nullptr;
};

}  // namespace quillax
