// The editor's engine actions: copy, export, crop, delete, pin, text recognition, analysis
// and upload.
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

Tache<void> EcranEditeur::_copier() {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  Tache<std::optional<bool>> copie = _proteger<bool>([&api, id]() -> Tache<bool> {
    Tache<void> envoi = api.copierPressePapiers(id);
    co_await envoi;
    co_return true;
  });
  if (co_await copie && garde) _informer(QStringLiteral("Copiée au presse-papiers."));
}

Tache<void> EcranEditeur::_exporter(bool choisir, std::optional<QString> format) {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  std::optional<QString> chemin;
  if (choisir) {
    // Guarded like the export itself, so that a failed read is shown rather than lost.
    Tache<std::optional<Reglages>> lecture = _proteger<Reglages>([&api] { return api.lireReglages(); });
    const std::optional<Reglages> reglages = co_await lecture;
    if (!reglages || !garde) co_return;
    QString type = format.value_or(reglages->value(QStringLiteral("format_defaut")));
    if (type.isEmpty()) type = QStringLiteral("png");
    const QString nom = QStringLiteral("quillax_%1.%2").arg(_capture.uuid.left(8), type);
    Tache<std::optional<QString>> dialogue =
        demanderCheminExport(this, nom, type, dossierDepartExport(reglages->value(QStringLiteral("dossier_export"))));
    chemin = co_await dialogue;
    if (!chemin || !garde) co_return;
  }
  Tache<std::optional<QString>> ecriture =
      _proteger<QString>([&api, id, format, chemin] { return api.exporter(id, format, chemin); });
  const std::optional<QString> ecrit = co_await ecriture;
  if (ecrit && garde) _informer(QStringLiteral("Exportée: ") + *ecrit);
}

Tache<void> EcranEditeur::_appliquerRecadrage() {
  if (!modele_.recadrage() || _image.isNull()) co_return;
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde || !modele_.recadrage()) co_return;
  const QRectF c = modele_.recadrage()->normalized();
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  // Halves away from zero.
  const int x = int(std::lround(c.left()));
  const int y = int(std::lround(c.top()));
  const int largeur = int(std::lround(c.right() - c.left()));
  const int hauteur = int(std::lround(c.bottom() - c.top()));
  Tache<std::optional<Capture>> decoupe =
      _proteger<Capture>([&api, id, x, y, largeur, hauteur] { return api.recadrer(id, x, y, largeur, hauteur); });
  const std::optional<Capture> nouvelle = co_await decoupe;
  if (!nouvelle || !garde) co_return;
  if (Navigateur* navigateur = Navigateur::de(this)) navigateur->remplacer(this, new EcranEditeur(*nouvelle, api_));
}

Tache<void> EcranEditeur::_supprimerCapture() {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> question = demanderSuppression(this);
  if (!co_await question || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  Tache<std::optional<bool>> suppression = _proteger<bool>([&api, id]() -> Tache<bool> {
    Tache<void> envoi = api.supprimer(id);
    co_await envoi;
    co_return true;
  });
  if (!co_await suppression || !garde) co_return;
  if (Navigateur* navigateur = Navigateur::de(this)) navigateur->fermer(this, true);
}

Tache<void> EcranEditeur::_basculerEpingle() {
  QPointer<EcranEditeur> garde(this);
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  Tache<std::optional<Capture>> bascule = _proteger<Capture>([&api, id] { return api.epingler(id); });
  const std::optional<Capture> fiche = co_await bascule;
  if (!fiche || !garde) co_return;
  _capture = *fiche;
  _suivreCapture();
  _informer(_capture.epingle ? QStringLiteral("Capture épinglée.") : QStringLiteral("Capture désépinglée."));
}

Tache<void> EcranEditeur::_lancerOcr() {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  Tache<std::optional<Json>> lecture = _proteger<Json>([&api, id] { return api.ocr(id); });
  const std::optional<Json> reponse = co_await lecture;
  if (!reponse || !garde) co_return;
  auto* feuille = new FeuilleOcr(this, ResultatOcr::fromJson(*reponse));
  connect(feuille, &FeuilleOcr::texteCopie, this, [this] { _informer(QStringLiteral("Texte copié.")); });
}

Tache<void> EcranEditeur::_lancerAnalyse() {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  QPointer<_DialogueAnalyse> dialogue = new _DialogueAnalyse(_capture.id, api_, this);
  Tache<int> attente = attendreDialogue(dialogue);
  co_await attente;
  if (dialogue) dialogue->deleteLater();
}

Tache<void> EcranEditeur::_envoyerCirrano() {
  QPointer<EcranEditeur> garde(this);
  Tache<bool> sauvegarde = _garantirEnregistree();
  if (!co_await sauvegarde || !garde) co_return;
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  Tache<std::optional<Json>> envoi = _proteger<Json>([&api, id] { return api.cirrano(id); });
  const std::optional<Json> reponse = co_await envoi;
  if (!reponse || !garde) co_return;
  const QString lien = texteOuAbsent(*reponse, "lien").value_or(QString());
  if (!lien.isEmpty()) {
    QGuiApplication::clipboard()->setText(lien);
    _informer(QStringLiteral("Téléversée. Lien copié: ") + lien);
    co_return;
  }
  const QString message = texteOuAbsent(*reponse, "message").value_or(QString());
  _informer(message.isEmpty() ? QStringLiteral("Réponse inattendue.") : message);
}

}  // namespace quillax
