/*
 * Translates between words and actions in two stages. Command-line arguments are first checked and
 * reduced to a key or to an error message; a key, whether from there or from the tray menu, is
 * then parsed into a typed action. The key strings are the contract between the stages, so a new
 * action needs the same spelling in both parsers. A separate predicate limits which actions
 * another launch may request.
 */
#include "bureau/actions.hpp"

namespace quillax {

namespace {

// Shared by lirePlein, which writes the key, and lireCle, which reads it; the tray menu spells the
// same prefix in its own literals.
const QString PREFIXE_PLEIN = QStringLiteral("plein:");

// A display number from the command line: a whole number, 0 or more.
std::optional<int> numeroEcran(const QString& texte) {
  bool lu = false;
  // The flag tells a real 0 from a failed conversion, which also returns 0; empty text and numbers
  // too large for an int fail here. Negative numbers are refused because lireCle uses -1 for the
  // display under the pointer.
  const int numero = texte.toInt(&lu);
  if (!lu || numero < 0) return std::nullopt;
  return numero;
}

LigneCommande erreur(const QString& message) {
  return {LigneCommande::Genre::erreur, {}, message};
}

// Receives what follows "plein" and accepts both "--ecran 2" and "--ecran=2". Each form counts its
// own arguments, so the message can quote the first one in excess.
LigneCommande lirePlein(const QStringList& options) {
  // The bare key carries no number, so lireCle leaves the display absent, which differs from both
  // 0 and -1.
  if (options.isEmpty()) return {LigneCommande::Genre::action, QStringLiteral("plein"), {}};
  QString valeur;
  if (options.first() == QLatin1String("--ecran")) {
    if (options.size() < 2) return erreur(QStringLiteral("--ecran attend un numéro d'écran"));
    if (options.size() > 2) return erreur(QStringLiteral("argument en trop: « %1 »").arg(options[2]));
    valeur = options[1];
  } else if (options.first().startsWith(QLatin1String("--ecran="))) {
    if (options.size() > 1) return erreur(QStringLiteral("argument en trop: « %1 »").arg(options[1]));
    // 8 is the length of "--ecran=". With nothing after the sign the value is empty, and
    // numeroEcran rejects it below.
    valeur = options.first().mid(8);
  } else {
    return erreur(QStringLiteral("option inconnue pour plein: « %1 »").arg(options.first()));
  }
  const std::optional<int> ecran = numeroEcran(valeur);
  if (!ecran)
    return erreur(QStringLiteral("numéro d'écran invalide: « %1 » (0 pour tous les écrans, 1 et plus pour un écran)")
                      .arg(valeur));
  // The key is written from the parsed number, not the typed text: "--ecran 02" becomes "plein:2".
  return {LigneCommande::Genre::action, PREFIXE_PLEIN + QString::number(*ecran), {}};
}

}  // namespace

ActionBureau lireCle(const QString& cle) {
  if (cle.startsWith(PREFIXE_PLEIN)) {
    const QString reste = cle.mid(PREFIXE_PLEIN.size());
    bool nombre = false;
    const int ecran = reste.toInt(&nombre);
    // "plein:2" gives 2 and "plein:0" gives 0, while "plein:souris" is not a number and gives -1,
    // as does any other unreadable suffix.
    return {TypeAction::plein, nombre ? ecran : -1};
  }
  if (cle == QLatin1String("plein")) return {TypeAction::plein, std::nullopt};
  if (cle == QLatin1String("zone")) return {TypeAction::zone, {}};
  if (cle == QLatin1String("fenetre")) return {TypeAction::fenetre, {}};
  if (cle == QLatin1String("texte")) return {TypeAction::texte, {}};
  if (cle == QLatin1String("defilement")) return {TypeAction::defilement, {}};
  if (cle == QLatin1String("copier")) return {TypeAction::copier, {}};
  if (cle == QLatin1String("ouvrir")) return {TypeAction::ouvrir, {}};
  if (cle == QLatin1String("reglages")) return {TypeAction::reglages, {}};
  if (cle == QLatin1String("quitter")) return {TypeAction::quitter, {}};
  // The default ActionBureau has type aucune, so an unknown key is harmless to execute.
  return {};
}

bool actionLigneCommande(const ActionBureau& action) {
  switch (action.type) {
    case TypeAction::zone:
    case TypeAction::plein:
    case TypeAction::fenetre:
    case TypeAction::texte:
    case TypeAction::defilement:
    case TypeAction::copier:
      return true;
    // A type added to the enum is refused to other launches until it is listed above.
    default:
      return false;
  }
}

LigneCommande lireLigneCommande(const QStringList& arguments) {
  // The default genre is demarrer: no arguments means a plain start, not an error.
  if (arguments.isEmpty()) return {};
  const QString premier = arguments.first();
  if (premier == QLatin1String("--help") || premier == QLatin1String("-h") || premier == QLatin1String("aide")) {
    if (arguments.size() > 1) return erreur(QStringLiteral("argument en trop: « %1 »").arg(arguments[1]));
    return {LigneCommande::Genre::aide, {}, {}};
  }
  if (premier == QLatin1String("plein")) return lirePlein(arguments.mid(1));
  // These words are already the keys lireCle expects, so they pass through unchanged; none of them
  // takes an option.
  if (premier == QLatin1String("zone") || premier == QLatin1String("fenetre") || premier == QLatin1String("texte") ||
      premier == QLatin1String("defilement") || premier == QLatin1String("copier")) {
    if (arguments.size() > 1) return erreur(QStringLiteral("argument en trop: « %1 »").arg(arguments[1]));
    return {LigneCommande::Genre::action, premier, {}};
  }
  // Keys that only the menu uses, such as "ouvrir" or "plein:2", also end here when typed as an
  // action.
  return erreur(QStringLiteral("action inconnue: « %1 »").arg(premier));
}

QString texteAide() {
  // Written by hand, not derived from the parser: a change to the accepted actions, options or
  // exit statuses has to be repeated here.
  return QStringLiteral(
      "Usage: quillax [ACTION]\n"
      "\n"
      "Sans action, ouvre Quillax, ou montre sa fenêtre s'il tourne déjà.\n"
      "Avec une action, la confie à Quillax s'il tourne, sinon le démarre puis l'exécute.\n"
      "\n"
      "Actions:\n"
      "  zone                capturer une zone d'un écran\n"
      "  plein [--ecran N]   capturer l'écran choisi dans la galerie (par défaut celui sous\n"
      "                      la souris), ou l'écran N (0 pour tous les écrans)\n"
      "  fenetre             capturer une fenêtre\n"
      "  texte               copier le texte d'une zone d'un écran\n"
      "  defilement          capturer une zone plus haute que l'écran en faisant défiler la\n"
      "                      fenêtre dessous (X11; sous sway, vous la faites défiler)\n"
      "  copier              copier la dernière capture dans le presse-papiers\n"
      "  --help              afficher cette aide\n"
      "\n"
      "Liez ces actions à des touches dans les réglages du clavier de votre bureau,\n"
      "par exemple « quillax zone ».\n"
      "\n"
      "Statut de sortie: 0 si l'action est lancée, 2 pour une ligne invalide, 3 si\n"
      "Quillax ne peut pas la lancer maintenant (une capture déjà en cours).\n");
}

}  // namespace quillax
