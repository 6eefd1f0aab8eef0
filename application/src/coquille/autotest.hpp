#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <chrono>
#include <optional>

#include "ecrans/contexte.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class EcranDemarrage;
class EcranEditeur;
class EcranSelecteurZone;
class Navigateur;

// The self-test mode: QUILLAX_AUTOTEST when it and QUILLAX_DONNEES are both set and not empty.
std::optional<QString> autotest();

inline constexpr std::chrono::milliseconds DELAI_LANCEMENT_AUTOTEST{2000};
inline constexpr std::chrono::milliseconds DELAI_ZONE_AUTOTEST{1500};
inline constexpr std::chrono::milliseconds DELAI_EDITEUR_AUTOTEST{900};
// The rectangle the run picks in the area selector, in picture pixels.
inline const QRectF ZONE_AUTOTEST(QPointF(150, 150), QPointF(850, 600));

// The unattended run of one self-test mode ("plein", "zone" or "fenetre"). It works the
// screens from outside, through the operations a user's gestures reach, and waits on the
// context's clock: the capture of the mode starts 2 s after the first gallery shows; the
// area selector gets its fixed rectangle 1.5 s after its picture shows; 900 ms after an editor
// has loaded, four objects are drawn and saved, the capture deleted and the editor closed.
class PiloteAutotest : public QObject {
  Q_OBJECT

 public:
  PiloteAutotest(QString mode, Contexte contexte, QObject* parent = nullptr);

  // The start screen: the first time one of its galleries shows, the run starts 2 s later.
  void suivre(EcranDemarrage& demarrage);
  // The page stack, where the run's area selector and editor come.
  void suivre(Navigateur& navigateur);
  // Starts the run now: logs it, always opens the editor from here on, starts the capture
  // of the mode (another mode starts nothing).
  void lancer();

  // The run is under way: from its start until its editor has saved.
  bool enAutotest() const { return enAutotest_; }

 private:
  void _programmerLancement();
  void _surEcran(QWidget* ecran);
  void _surSelecteur(EcranSelecteurZone* selecteur);
  void _surEditeur(EcranEditeur* editeur);
  Tache<void> _deroulerEditeur(QPointer<EcranEditeur> editeur);
  void _definirEnAutotest(bool enAutotest);

  QString mode_;
  Contexte contexte_;
  bool lancementProgramme_ = false;
  bool enAutotest_ = false;
};

}  // namespace quillax
