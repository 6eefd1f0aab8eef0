#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillax {

// What the tray menu, the global shortcuts and the command line ask of the application.
enum class TypeAction { aucune, zone, plein, fenetre, texte, defilement, copier, ouvrir, reglages, quitter };

struct ActionBureau {
  TypeAction type = TypeAction::aucune;
  // For `plein`: the display to capture (-1 the one under the pointer, 0 all of them);
  // absent, the display chosen in the gallery.
  std::optional<int> ecran;
  bool operator==(const ActionBureau&) const = default;
};

// The action of a tray menu key ("zone", "plein:2", "quitter"…); "plein" alone comes from the
// command line and leaves the display to the capture service. An unknown key is `aucune`.
ActionBureau lireCle(const QString& cle);

// True for the actions another launch may hand over: the captures and the copy, never the
// window, the settings or the quit.
bool actionLigneCommande(const ActionBureau& action);

// A launch's arguments (without the program's name): nothing to do but start, an action
// handed over as its key, the help, or a malformed line with its message.
struct LigneCommande {
  enum class Genre { demarrer, action, aide, erreur };
  Genre genre = Genre::demarrer;
  QString cle;
  QString message;
  bool operator==(const LigneCommande&) const = default;
};

LigneCommande lireLigneCommande(const QStringList& arguments);

// The text of `quillax --help`.
QString texteAide();

inline constexpr int STATUT_LIGNE_INVALIDE = 2;

}  // namespace quillax
