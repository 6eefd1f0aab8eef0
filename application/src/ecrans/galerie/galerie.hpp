#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ecrans/contexte.hpp"
#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class BandeauMoteur;
class BarreCapture;
class CarteCapture;
class ContenuGalerie;

// The main screen: the library as the engine lists it (pinned first, then newest), the
// capture bar, the search, imports by dialog or by dropping files, and a card per capture.
// It keeps no copy of the library: every change is followed by a fresh listing.
class EcranGalerie : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds PAUSE_RECHERCHE{250};

  explicit EcranGalerie(Contexte contexte, QWidget* parent = nullptr);

  const std::optional<std::vector<Capture>>& captures() const { return _captures; }
  const std::vector<Ecran>& ecrans() const { return _ecrans; }
  const std::optional<QString>& erreur() const { return _erreur; }
  const QString& requete() const { return _requete; }
  BarreCapture* barreCapture() const { return barre_; }
  BandeauMoteur* bandeauMoteur() const { return bandeau_; }
  ContenuGalerie* contenu() const { return contenu_; }
  std::vector<CarteCapture*> cartes() const;

  Tache<void> _rafraichir();
  void _surRecherche(const QString& texte);
  Tache<void> _importerChemins(QStringList chemins);
  Tache<void> _ouvrirEditeur(Capture capture);

 signals:
  // A listing has been shown, whether it succeeded or not.
  void rafraichie();
  // The screen is shown for the first time.
  void affichee();

 protected:
  void showEvent(QShowEvent* evenement) override;

 private:
  Tache<void> _importer();
  Tache<void> _relancerMoteur();
  Tache<void> _ouvrirReglages();
  void _informer(const QString& message);
  void redessiner();
  void placerCartes(const std::vector<Capture>& captures);
  // The card's thumbnail is stale: fetched again now when the card is in view, else once it is.
  void redemanderVignette(CarteCapture* carte);

  Contexte contexte_;
  BarreCapture* barre_;
  BandeauMoteur* bandeau_;
  ContenuGalerie* contenu_;
  std::optional<std::vector<Capture>> _captures;
  std::vector<Ecran> _ecrans;
  std::optional<QString> _erreur;
  QString _requete;
  QPointer<QTimer> minuteurRecherche_;
  std::unordered_map<std::int64_t, QPointer<CarteCapture>> cartes_;
  quint64 demandesListe_ = 0;
  bool montre_ = false;
};

// The notification after an import: "Image importée." or "3 images importées.".
QString texteImportees(int nombre);

}  // namespace quillax
