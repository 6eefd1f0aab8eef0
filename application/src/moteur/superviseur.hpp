#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "moteur/api.hpp"
#include "moteur/moteur_local.hpp"
#include "noyau/horloge.hpp"
#include "noyau/tache.hpp"

namespace quillax {

inline constexpr int LIGNES_GARDEES = 40;
inline constexpr int ESSAIS_SANTE = 120;
inline constexpr int ESSAIS_ARRET = 12;
inline constexpr std::chrono::milliseconds INTERVALLE_SANTE{250};
inline constexpr std::chrono::milliseconds GRACE_FIN{300};
inline constexpr std::chrono::seconds DUREE_SERIE{120};
inline constexpr int DELAIS_RELANCE[] = {1, 5, 15, 60, 60};
// How long an engine that refuses the token is given to leave before the port counts as taken.
inline constexpr std::chrono::seconds ATTENTE_DEPART{5};

// Where the automatic restart stands: none under way, under way (from the engine's unexpected
// end to the next successful start, waiting delays included), or given up.
enum class EtatRelance { aucune, enCours, abandonnee };

struct OptionsBackend {
  Horloge* horloge = &horlogeSysteme();
  std::function<QStringList()> candidats = _candidats;
};

// Keeps an engine answering on the client's port: finds it, starts it as a child process,
// waits for its health answer, restarts it after growing delays when it ends by itself,
// and stops it on demand.
class Backend : public QObject {
  Q_OBJECT

 public:
  explicit Backend(ApiQuillax& api, OptionsBackend options = {}, QObject* parent = nullptr);

  // Concurrent calls share one attempt.
  Tache<bool> demarrer();
  Tache<bool> redemarrer();
  void arreter();

  bool moteurEmbarque() const;
  static bool serieClose(const std::optional<QDateTime>& debut, const QDateTime& fin);
  // How the engine ended, in words for the user, from its exit code (a signal as a negative
  // number); the code itself goes to the log only.
  static QString commentArrete(const std::optional<int>& code);
  // The notice of a restart `delai` seconds away, attempt `essai` of the series.
  static QString texteRelance(const std::optional<int>& code, int delai, int essai);

  QProcess* processus() const { return processus_; }
  const std::optional<QString>& derniereErreur() const { return derniereErreur_; }
  const std::optional<QDateTime>& lanceLe() const { return lanceLe_; }
  const std::optional<int>& codeSortie() const { return codeSortie_; }
  const std::optional<QDateTime>& termineLe() const { return termineLe_; }
  const QStringList& dernieresLignes() const { return dernieresLignes_; }
  int demarrages() const { return demarrages_; }
  bool portOccupe() const { return portOccupe_; }
  EtatRelance relance() const { return relance_; }
  // What a start under way is waiting for, when it is not the engine's first answer.
  const std::optional<QString>& attente() const { return attente_; }

 signals:
  void demarragesChange(int demarrages);
  // The restart's state or its text (`derniereErreur`) changed.
  void relanceChange();
  void attenteChange();

 private:
  struct Lance {
    QProcess* processus;
    Tache<int> fin;  // the exit code, negative for the signal that ended it
  };

  Tache<bool> _demarrerPartage();
  Tache<bool> _demarrer();
  Tache<std::optional<bool>> _notreBackend();
  // The started process, drained and watched, or nothing when the system refused it.
  Tache<std::optional<Lance>> _lancer(QString dossier, QString programme, QStringList arguments,
                                      QProcessEnvironment environnement);
  void _drainer(QProcess* processus, QProcess::ProcessChannel canal, const QString& label);
  Tache<void> _surveillerFin(QPointer<QProcess> processus, Tache<int> fin);
  Tache<bool> _attendreSante(QPointer<QProcess> processus);
  // Whether an engine that refuses the token has left the port within ATTENTE_DEPART.
  Tache<bool> _attendreDepart();
  void _definirAttente(std::optional<QString> attente);
  void _definirRelance(EtatRelance relance);
  void _planifierRelance();
  Tache<void> _relancer();
  void _annulerMinuterie();
  void _ajouterLigne(const QString& ligne);

  ApiQuillax& api_;
  Horloge& horloge_;
  std::function<QStringList()> candidats_;

  QPointer<QProcess> processus_;
  std::optional<QString> derniereErreur_;
  std::optional<QDateTime> lanceLe_;
  std::optional<int> codeSortie_;
  std::optional<QDateTime> termineLe_;
  QStringList dernieresLignes_;
  QStringList _lignes;
  int demarrages_ = 0;
  std::optional<Tache<bool>> _demarrage;
  int _essais = 0;
  QPointer<QTimer> _minuterie;
  bool portOccupe_ = false;
  EtatRelance relance_ = EtatRelance::aucune;
  std::optional<QString> attente_;
  // The process whose first health answer is awaited, and that wait: its exit is the start's
  // failure, not a crash to restart from.
  QPointer<QProcess> enAttenteSante_;
  std::optional<Tache<bool>> attenteSante_;
};

// The application-wide supervisor, on the application-wide client.
Backend& backend();

}  // namespace quillax
