#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class ApiQuillax;
class ActionsSurvol;

// What a card asks of its screen.
struct ActionsCarte {
  std::function<void(const Capture&)> ouvrir;
  std::function<void()> rafraichir;
  std::function<void(const QString&)> informer;
};

// One capture of the gallery: its thumbnail with the pin badge, the actions shown under the
// pointer, its mode, size and annotation chips, its date and source. Pressing it opens it.
// It draws all of it itself, the hover actions excepted, made on the first hover: a grid of
// 200 cards is then 200 widgets, quick to make and to drop as a search narrows the list.
class CarteCapture : public QWidget {
  Q_OBJECT

 public:
  enum class EtatVignette { absente, attente, image, echec };

  CarteCapture(Capture capture, ApiQuillax& api, ActionsCarte actions, QWidget* parent = nullptr);

  const Capture& capture() const { return capture_; }
  // Shows another state of the same capture (a refresh of the gallery); a changed picture
  // is fetched again once the card is in view.
  void definirCapture(const Capture& capture);
  // Fetches the thumbnail unless it is shown or on its way.
  void chargerVignette();
  // The thumbnail is stale: the next `chargerVignette` fetches it again.
  void oublierVignette();
  EtatVignette etatVignette() const;

  bool survolee() const { return survolee_; }
  // The hover actions, made on the first hover; null before.
  ActionsSurvol* actionsSurvol() const { return actions_; }
  QColor couleurBordure() const;
  QString texteDate() const;
  QStringList puces() const;
  // The chips the card's width leaves room for: the size gives way first, since the mode
  // and the annotation mark say more and the editor shows the size.
  QStringList pucesVisibles() const;

 protected:
  bool event(QEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  Tache<void> _chargerVignette();
  // The thumbnail came (or not), already at the card's size.
  void montrer(bool recue, const QImage& mise);
  QRect zoneVignette() const;
  void peindreVignette(QPainter& peintre, const QColor& texte);
  void peindrePied(QPainter& peintre, const QColor& texte);
  void placerActions();
  void survoler(bool survolee);

  Capture capture_;
  ApiQuillax& api_;
  ActionsCarte actionsCarte_;
  ActionsSurvol* actions_ = nullptr;
  EtatVignette etat_ = EtatVignette::absente;
  // Only the picture at the card's size is kept: the full thumbnail stays in the client's
  // bounded cache.
  QPixmap mise_;
  bool survolee_ = false;
  // The thumbnail shown or on its way is older than the capture.
  bool perimee_ = false;
  bool enCours_ = false;
  mutable std::optional<QString> texteDate_;
};

// The card's mode chip: "plein" reads "Plein écran", "zone" "Zone", "fenetre" "Fenêtre",
// "import" "Import", any other mode as it is.
QString libelleMode(const QString& mode);

}  // namespace quillax
