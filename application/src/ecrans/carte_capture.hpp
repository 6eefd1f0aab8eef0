#pragma once

#include <QWidget>
#include <functional>

#include "modeles.hpp"
#include "tache.hpp"

namespace quillax {

class ApiQuillax;
class ActionsSurvol;
class TexteLimite;
class ZoneVignette;

// What a card asks of its screen.
struct ActionsCarte {
  std::function<void(const Capture&)> ouvrir;
  std::function<void()> rafraichir;
  std::function<void(const QString&)> informer;
};

// One capture of the gallery: its thumbnail with the pin badge, the actions shown under the
// pointer, its mode, size and annotation chips, its date and source. Pressing it opens it.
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

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  Tache<void> _chargerVignette();
  void remplirPied();
  void placerActions();
  void survoler(bool survolee);

  Capture capture_;
  ApiQuillax& api_;
  ActionsCarte actionsCarte_;
  ZoneVignette* vignette_;
  QWidget* puces_;
  TexteLimite* date_;
  ActionsSurvol* actions_ = nullptr;
  bool survolee_ = false;
  // The thumbnail shown or on its way is older than the capture.
  bool perimee_ = false;
  bool enCours_ = false;
};

// The card's mode chip: "plein" reads "Plein écran", "zone" "Zone", "fenetre" "Fenêtre",
// "import" "Import", any other mode as it is.
QString libelleMode(const QString& mode);

}  // namespace quillax
