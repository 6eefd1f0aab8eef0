#pragma once

#include <QByteArray>
#include <QDialog>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "moteur/api.hpp"
#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quillax {

inline const QString TEXTE_CLIQUER_FENETRE = QStringLiteral("Cliquer sur la fenêtre");

class CarteFenetre;
class GrilleTuiles;

// The window picker: one card per window the engine lists, each with its live preview. It
// ends accepted once a card is pressed, rejected otherwise. Under Wayland, where no window
// is listed, its empty state offers the desktop's own dialog instead
// (ID_FENETRE_CHOISIE_DANS_LE_BUREAU).
class DialogueFenetres : public QDialog {
  Q_OBJECT

 public:
  explicit DialogueFenetres(ApiQuillax& api, QWidget* parent = nullptr);

  std::optional<Fenetre> choix() const { return choix_; }
  // Accepted without a card: the user asked to click on the window on the desktop.
  bool surLeBureau() const { return surLeBureau_; }
  const std::optional<std::vector<Fenetre>>& fenetres() const { return fenetres_; }
  const std::optional<QString>& erreurChargement() const { return erreur_; }
  const std::optional<QString>& texteRefus() const { return refus_; }
  GrilleTuiles* grille() const { return grille_; }
  // "Choisir dans le bureau…", or none off Wayland.
  QPushButton* boutonBureau() const { return boutonBureau_; }

 private:
  Tache<void> _charger();
  void _actualiser();
  Tache<QByteArray> _apercu(std::int64_t id);
  Tache<void> _guetterRefus(Tache<QByteArray> apercu);
  QWidget* _bandeauRefus(const QString& texte);
  Tache<void> _ouvrirReglages();
  // The empty state's text, with the desktop's own dialog offered under Wayland.
  QWidget* _pageVide();
  void redessiner();
  void remplirGrille();

  ApiQuillax& api_;
  std::optional<std::vector<Fenetre>> fenetres_;
  std::optional<QString> erreur_;
  std::optional<QString> refus_;
  std::map<std::int64_t, Tache<QByteArray>> apercus_;
  // Answers of a listing that a refresh has replaced are dropped.
  int generation_ = 0;
  std::optional<Fenetre> choix_;
  bool surLeBureau_ = false;

  QVBoxLayout* contenu_;
  QWidget* bandeau_ = nullptr;
  QStackedWidget* pages_;
  QLabel* texteErreur_;
  QWidget* progression_;
  QLabel* texteVide_;
  QPushButton* boutonBureau_ = nullptr;
  GrilleTuiles* grille_;
};

}  // namespace quillax
