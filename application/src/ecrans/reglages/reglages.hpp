#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>

#include "ecrans/contexte.hpp"
#include "moteur/api.hpp"
#include "noyau/tache.hpp"

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quillax {

class BarreTitre;
class LigneAutorisationEcran;
class LigneHistorique;

// The engine's settings, read at once into a working copy that the rows change; the whole
// copy goes back on "Enregistrer les réglages". Leaving the screen drops unsaved changes.
class EcranReglages : public QWidget {
  Q_OBJECT

 public:
  static inline const QString EXEMPLE_CIRRANO = QStringLiteral("https://depot.exemple.org");

  explicit EcranReglages(Contexte contexte, QWidget* parent = nullptr);

  const std::optional<Reglages>& copie() const { return _copie; }
  const std::optional<QString>& erreurChargement() const { return _erreurChargement; }
  bool enregistrement() const { return _enregistrement; }
  // The key's editing buffer, made with the copy's value on first use.
  QLineEdit* _controleur(const QString& cle);
  QPushButton* boutonEnregistrer() const { return enregistrer_; }

  Tache<void> _charger();
  Tache<void> _enregistrer();
  Tache<void> _verifierAutorisation();
  // The unpinned captures of the library, for the history row's warning; absent until known.
  Tache<void> _compterNonEpinglees();
  const std::optional<int>& nonEpinglees() const { return _nonEpinglees; }

 signals:
  // The first reading has ended, well or not.
  void charge();
  // A save has ended, well or not.
  void enregistre();

 private:
  void redessiner();
  QWidget* _corps();
  QWidget* _sectionDiagnostic();
  void _informer(const QString& message);

  Contexte contexte_;
  BarreTitre* barre_;
  QPushButton* enregistrer_;
  QScrollArea* defilement_;
  LigneAutorisationEcran* autorisation_ = nullptr;
  QPointer<LigneHistorique> historique_;
  std::optional<Reglages> _copie;
  std::optional<QString> _erreurChargement;
  bool _enregistrement = false;
  std::optional<Json> _sante;
  std::optional<bool> _autorisation;
  bool _verification = false;
  std::optional<int> _nonEpinglees;
  bool charge_ = false;
  std::map<QString, QLineEdit*> champs_;
};

// The version row: "application 0.4.2 · moteur v1.2.0 · linux", or "… · moteur muet".
QString texteVersions(const std::optional<Json>& sante);

}  // namespace quillax
