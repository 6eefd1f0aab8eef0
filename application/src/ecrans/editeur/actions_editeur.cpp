/*
 * Runs the editor's commands on its capture as coroutines of one shape: save pending changes where
 * the command needs them, call the engine through `_proteger`, then report or navigate. The screen
 * can be destroyed during a wait, and this object with it, so a command keeps a `QPointer` to the
 * screen and checks it before touching `ecran_` or `api_` again. An absent result, from
 * `_proteger` or from a cancelled question, ends the command without a message from here.
 */
#include "ecrans/editeur/actions_editeur.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <cmath>

#include "ecrans/commun/lignes_reglages.hpp"
#include "ecrans/editeur/dialogue_analyse.hpp"
#include "ecrans/editeur/dialogues_editeur.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/editeur/feuille_ocr.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

ActionsEditeur::ActionsEditeur(EcranEditeur& ecran, ApiQuillax& api) : ecran_(ecran), api_(api) {}

Tache<void> ActionsEditeur::_copier() {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  // The await stands first in the test, so that `garde` is read after the wait and not before it.
  if (!co_await sauvegarde || !garde) co_return;
  // A local reference lets the closure capture the engine's interface itself rather than `this`,
  // which may not outlive the request.
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  // The request returns nothing, so `true` stands for success and an empty optional for failure.
  Tache<std::optional<bool>> copie = ecran_._proteger<bool>([&api, id]() -> Tache<bool> {
    Tache<void> envoi = api.copierPressePapiers(id);
    co_await envoi;
    co_return true;
  });
  if (co_await copie && garde) ecran_._informer(QStringLiteral("Copiée au presse-papiers."));
}

// With `choisir`, the path is asked for first and cancelling stops the export; otherwise `chemin`
// stays absent. The engine receives `format` as the caller gave it: the type worked out from the
// settings serves the dialog and the suggested name.
Tache<void> ActionsEditeur::_exporter(bool choisir, std::optional<QString> format) {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  std::optional<QString> chemin;
  if (choisir) {
    // Guarded like the export itself, so that a failed read is shown rather than lost.
    Tache<std::optional<Reglages>> lecture = ecran_._proteger<Reglages>([&api] { return api.lireReglages(); });
    const std::optional<Reglages> reglages = co_await lecture;
    if (!reglages || !garde) co_return;
    // The caller's format wins, then the setting, then png: with neither of the first two, a uuid
    // starting with 1a2b3c4d suggests quillax_1a2b3c4d.png.
    QString type = format.value_or(reglages->value(QStringLiteral("format_defaut")));
    if (type.isEmpty()) type = QStringLiteral("png");
    const QString nom = QStringLiteral("quillax_%1.%2").arg(ecran_.capture().uuid.left(8), type);
    Tache<std::optional<QString>> dialogue = demanderCheminExport(
        &ecran_, nom, type, dossierDepartExport(reglages->value(QStringLiteral("dossier_export"))));
    chemin = co_await dialogue;
    if (!chemin || !garde) co_return;
  }
  Tache<std::optional<QString>> ecriture =
      ecran_._proteger<QString>([&api, id, format, chemin] { return api.exporter(id, format, chemin); });
  const std::optional<QString> ecrit = co_await ecriture;
  if (ecrit && garde) ecran_._informer(QStringLiteral("Exportée: ") + *ecrit);
}

Tache<void> ActionsEditeur::_appliquerRecadrage() {
  if (!ecran_.modele().recadrage() || !ecran_.charge()) co_return;
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  // The rectangle is tested again because the model may have dropped it during the save.
  if (!co_await sauvegarde || !garde || !ecran_.modele().recadrage()) co_return;
  // A rectangle drawn upwards or leftwards has negative sides; normalizing makes left and top the
  // smaller edges.
  const QRectF c = ecran_.modele().recadrage()->normalized();
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  // Halves away from zero.
  const int x = int(std::lround(c.left()));
  const int y = int(std::lround(c.top()));
  // The size is rounded from the exact edges, not from the rounded corner: edges at 10.4 and 20.6
  // give x 10 and width 10.
  const int largeur = int(std::lround(c.right() - c.left()));
  const int hauteur = int(std::lround(c.bottom() - c.top()));
  Tache<std::optional<Capture>> decoupe = ecran_._proteger<Capture>(
      [&api, id, x, y, largeur, hauteur] { return api.recadrer(id, x, y, largeur, hauteur); });
  const std::optional<Capture> nouvelle = co_await decoupe;
  if (!nouvelle || !garde) co_return;
  // Kept last, since this object goes when the screen that owns it does.
  if (Navigateur* navigateur = Navigateur::de(&ecran_))
    navigateur->remplacer(&ecran_, new EcranEditeur(*nouvelle, api_));
}

// Asks first and does not save: pending changes would disappear with the capture anyway.
Tache<void> ActionsEditeur::_supprimerCapture() {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> question = demanderSuppression(&ecran_);
  if (!co_await question || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  Tache<std::optional<bool>> suppression = ecran_._proteger<bool>([&api, id]() -> Tache<bool> {
    Tache<void> envoi = api.supprimer(id);
    co_await envoi;
    co_return true;
  });
  if (!co_await suppression || !garde) co_return;
  if (Navigateur* navigateur = Navigateur::de(&ecran_)) navigateur->fermer(&ecran_, true);
}

// The engine's reply is the truth here: the screen takes the returned record, and the message
// follows its `epingle` instead of a state flipped locally.
Tache<void> ActionsEditeur::_basculerEpingle() {
  QPointer<EcranEditeur> garde(&ecran_);
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  Tache<std::optional<Capture>> bascule = ecran_._proteger<Capture>([&api, id] { return api.epingler(id); });
  const std::optional<Capture> fiche = co_await bascule;
  if (!fiche || !garde) co_return;
  ecran_.definirCapture(*fiche);
  ecran_._informer(fiche->epingle ? QStringLiteral("Capture épinglée.") : QStringLiteral("Capture désépinglée."));
}

Tache<void> ActionsEditeur::_lancerOcr() {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  Tache<std::optional<Json>> lecture = ecran_._proteger<Json>([&api, id] { return api.ocr(id); });
  const std::optional<Json> reponse = co_await lecture;
  if (!reponse || !garde) co_return;
  auto* feuille = new FeuilleOcr(&ecran_, ResultatOcr::fromJson(*reponse));
  // The screen is both the captured pointer and the connection's context, so the link is cut when
  // the screen is destroyed and does not need this object.
  EcranEditeur* ecran = &ecran_;
  QObject::connect(feuille, &FeuilleOcr::texteCopie, ecran,
                   [ecran] { ecran->_informer(QStringLiteral("Texte copié.")); });
}

Tache<void> ActionsEditeur::_lancerAnalyse() {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  // The dialog may be destroyed during the wait, hence the `QPointer`; no member is used
  // afterwards, so the screen needs no second check.
  QPointer<_DialogueAnalyse> dialogue = new _DialogueAnalyse(ecran_.capture().id, api_, &ecran_);
  Tache<int> attente = attendreDialogue(dialogue);
  co_await attente;
  if (dialogue) dialogue->deleteLater();
}

Tache<void> ActionsEditeur::_envoyerCirrano() {
  QPointer<EcranEditeur> garde(&ecran_);
  Tache<bool> sauvegarde = ecran_._garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = ecran_.capture().id;
  Tache<std::optional<Json>> envoi = ecran_._proteger<Json>([&api, id] { return api.cirrano(id); });
  const std::optional<Json> reponse = co_await envoi;
  if (!reponse || !garde) co_return;
  // An absent link and an empty one count alike: the reply's message is shown instead, or a fixed
  // text when that is empty too.
  const QString lien = texteOuAbsent(*reponse, "lien").value_or(QString());
  if (!lien.isEmpty()) {
    QGuiApplication::clipboard()->setText(lien);
    ecran_._informer(QStringLiteral("Téléversée. Lien copié: ") + lien);
    co_return;
  }
  const QString message = texteOuAbsent(*reponse, "message").value_or(QString());
  ecran_._informer(message.isEmpty() ? QStringLiteral("Réponse inattendue.") : message);
}

}  // namespace quillax
