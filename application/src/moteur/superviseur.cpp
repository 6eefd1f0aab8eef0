/*
 * Keeps one capture engine answering for the client. demarrer asks whether an engine already
 * replies and otherwise launches the candidates in turn, waiting for a first health answer.
 * _surveillerFin then follows the child, and an end nobody asked for leads through
 * _planifierRelance and a timer to _relancer, which calls demarrer again. processus_ is the state
 * they share: it names the child that still counts, and clearing it makes that child's end an
 * expected one. The supervisor can be destroyed while a coroutine is suspended, hence the check of
 * garde after the waits.
 */
#include "moteur/superviseur.hpp"

#include <QCoreApplication>
#include <memory>

#include "noyau/journal.hpp"

namespace quillax {

namespace {

const QString TEXTE_PORT_OCCUPE = QStringLiteral(
    "Le port 5097 est déjà utilisé par un autre logiciel sur cette machine. Fermez-le puis relancez Quillax.");
const QString TEXTE_LANCEMENT = QStringLiteral("Lancement du backend impossible: ");
const QString TEXTE_ARRET_DEMARRAGE = QStringLiteral("Le moteur de capture s'est arrêté au démarrage.");
const QString TEXTE_MUET = QStringLiteral("Le backend ne répond pas après lancement.");
const QString TEXTE_INTROUVABLE =
    QStringLiteral("Backend introuvable. Lancez backend/run.sh puis relancez la vérification.");
const QString TEXTE_AUTRE_SESSION = QStringLiteral(
    "Le port 5097 est tenu par le moteur de capture d'une autre session de Quillax. Quittez Quillax dans cette "
    "autre session, puis relancez Quillax.");
const QString TEXTE_ANCIEN_MOTEUR = QStringLiteral("Un ancien moteur de capture se termine…");
const QString TEXTE_REDEMARRE = QStringLiteral("Le moteur redémarre: réessayez dans un instant.");

// A process that is no longer ours is deleted once it has ended, never while it runs.
void liberer(QProcess* processus) {
  if (!processus) return;
  // A process that has already ended will not emit finished again, so waiting for that signal
  // would leave the object in place until its parent dies.
  if (processus->state() == QProcess::NotRunning)
    processus->deleteLater();
  else
    QObject::connect(processus, &QProcess::finished, processus, &QObject::deleteLater);
}

// Bytes of one stream waiting for their line end, and how many lines went to the log.
struct Flux {
  QByteArray reste;
  int journalisees = 0;
};

}  // namespace

// The clock is kept by reference: options.horloge must not be null and must outlive the
// supervisor.
Backend::Backend(ApiQuillax& api, OptionsBackend options, QObject* parent)
    : QObject(parent), api_(api), horloge_(*options.horloge), candidats_(std::move(options.candidats)) {}

// A missing code and 0 read the same. Otherwise the sign decides: -9 is an abrupt end, 1 an end on
// an error.
QString Backend::commentArrete(const std::optional<int>& code) {
  if (!code || *code == 0) return QStringLiteral("s'est arrêté");
  return *code < 0 ? QStringLiteral("s'est arrêté brutalement") : QStringLiteral("s'est arrêté sur une erreur");
}

QString Backend::texteRelance(const std::optional<int>& code, int delai, int essai) {
  return QStringLiteral("Le moteur de capture %1. Relance automatique dans %2 s (essai %3).")
      .arg(commentArrete(code))
      .arg(delai)
      .arg(essai);
}

// Without a start date the series stays open. The bound is inclusive: 119,999 ms is still the same
// series, 120,000 ms closes it.
bool Backend::serieClose(const std::optional<QDateTime>& debut, const QDateTime& fin) {
  return debut && debut->msecsTo(fin) >= std::chrono::milliseconds(DUREE_SERIE).count();
}

bool Backend::moteurEmbarque() const { return moteurLivreAvec(dossierExecutable()); }

Tache<bool> Backend::demarrer() {
  if (_demarrage) return *_demarrage;
  Tache<bool> tentative = _demarrerPartage();
  // An attempt may already be over when the call returns, and _demarrerPartage has then cleared
  // the field. Storing it here would hand that old result to later callers instead of starting
  // anew.
  if (!tentative.terminee()) _demarrage = tentative;
  return tentative;
}

Tache<bool> Backend::_demarrerPartage() {
  QPointer<Backend> garde(this);
  bool reussi = false;
  try {
    reussi = co_await _demarrer();
  } catch (...) {
    // Cleared on the exception path too; otherwise the failed attempt would stay the shared one
    // and block further starts.
    if (garde) _demarrage.reset();
    throw;
  }
  if (!garde) co_return reussi;
  _demarrage.reset();
  // A start that failed while a restart is pending or given up: its text is the one to show.
  if (!reussi && relance_ != EtatRelance::aucune) _definirRelance(relance_);
  co_return reussi;
}

// Three outcomes: nothing when sante() gives no reply, true when its "nom" field is the expected
// one, false when the field is absent or different.
Tache<std::optional<bool>> Backend::_notreBackend() {
  const auto reponse = co_await api_.sante();
  if (!reponse) co_return std::nullopt;
  auto nom = reponse->find("nom");
  co_return nom != reponse->end() && *nom == "Quillax";
}

Tache<bool> Backend::_demarrer() {
  QPointer<Backend> garde(this);
  // The verdict of an earlier attempt must not survive, because _relancer gives up for good when
  // it finds this flag set.
  portOccupe_ = false;
  std::optional<bool> notre = co_await _notreBackend();
  if (!garde) co_return false;
  // An engine of another session (or one still leaving with its data folder) answers but
  // refuses this one's token: every call would fail. It is given time to leave.
  if (notre == true && !processus_) {
    const bool refuse = co_await api_.jetonRefuse();
    if (!garde) co_return false;
    if (refuse) {
      const bool parti = co_await _attendreDepart();
      if (!garde) co_return false;
      if (!parti) {
        journal(QStringLiteral("moteur: le moteur qui refuse le jeton tient toujours le port"));
        portOccupe_ = true;
        derniereErreur_ = TEXTE_AUTRE_SESSION;
        co_return false;
      }
      // The port has been let go, so the state becomes "nobody answers" and the launch branch
      // below runs.
      notre = std::nullopt;
    }
  }
  if (notre == false) {
    portOccupe_ = true;
    derniereErreur_ = TEXTE_PORT_OCCUPE;
    co_return false;
  }
  // When notre is true this branch is skipped and the engine in place is used as it is. If it was
  // not launched here, processus_ stays null, so its end is not watched and arreter does not touch
  // it.
  if (!notre) {
    const QStringList arguments{QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid())};
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    const auto additions = _environnementMoteur();
    // insert replaces a variable of the same name, so the engine's additions win over the
    // inherited environment.
    for (auto it = additions.cbegin(); it != additions.cend(); ++it) environnement.insert(it.key(), it.value());
    const QString maison = dossierMaison();

    bool reussi = false;
    // Candidates are tried in order until one answers. A folder without a programme or a process
    // that cannot start just passes the turn to the next.
    for (const QString& dossier : candidats_()) {
      const auto programme = programmeMoteur(dossier, maison);
      if (!programme) continue;
      const std::optional<Lance> lance = co_await _lancer(dossier, *programme, arguments, environnement);
      if (!garde) co_return false;
      if (!lance) continue;
      lanceLe_ = horloge_.maintenant();
      // Set before the watcher is started, since _surveillerFin ignores any process other than
      // processus_. The line buffer is emptied so that a crash report holds this launch's output
      // only.
      processus_ = lance->processus;
      _lignes.clear();
      _surveillerFin(lance->processus, lance->fin);
      const Tache<bool> sante = _attendreSante(lance->processus);
      enAttenteSante_ = lance->processus;
      attenteSante_ = sante;
      reussi = co_await sante;
      if (!garde) co_return false;
      enAttenteSante_ = nullptr;
      attenteSante_.reset();
      if (reussi) break;
      // The child started but gave no health answer in time, or has ended. It is let go before the
      // next candidate is tried, and clearing processus_ keeps _surveillerFin from scheduling a
      // restart for it.
      if (processus_) {
        processus_->kill();
        liberer(processus_);
        processus_ = nullptr;
      }
    }
    if (!reussi) {
      if (!derniereErreur_) derniereErreur_ = TEXTE_INTROUVABLE;
      co_return false;
    }
    derniereErreur_.reset();
  }
  // The engine answers: a restart still pending would only start it again.
  _annulerMinuterie();
  if (relance_ != EtatRelance::aucune) _definirRelance(EtatRelance::aucune);
  // Counts successful starts, including those that found an engine already answering.
  ++demarrages_;
  emit demarragesChange(demarrages_);
  co_return true;
}

Tache<std::optional<Backend::Lance>> Backend::_lancer(QString dossier, QString programme, QStringList arguments,
                                                      QProcessEnvironment environnement) {
  QPointer<Backend> garde(this);
  auto* processus = new QProcess(this);
  processus->setProgram(programme);
  processus->setArguments(arguments);
  processus->setWorkingDirectory(dossier);
  processus->setProcessEnvironment(environnement);
  processus->setProcessChannelMode(QProcess::SeparateChannels);
  // Drains first: they take the last lines before the exit is reported.
  _drainer(processus, QProcess::StandardOutput, QStringLiteral("sortie"));
  _drainer(processus, QProcess::StandardError, QStringLiteral("erreurs"));

  Promesse<int> fin;
  // A crash is reported as the negated code, so signal 9 becomes -9 and cannot be mistaken for an
  // ordinary exit with code 9.
  connect(processus, &QProcess::finished, processus, [fin](int code, QProcess::ExitStatus statut) mutable {
    fin.tenir(statut == QProcess::CrashExit ? -code : code);
  });
  Promesse<bool> demarre;
  connect(processus, &QProcess::started, processus, [demarre]() mutable { demarre.tenir(true); });
  connect(processus, &QProcess::errorOccurred, processus, [demarre](QProcess::ProcessError erreur) mutable {
    // Other errors, a crash for instance, can come after the process has started and say nothing
    // about the launch itself.
    if (erreur == QProcess::FailedToStart) demarre.tenir(false);
  });
  // Called once the signals are connected, because start() may emit the outcome before it returns.
  processus->start();

  const bool demarree = co_await demarre.tache();
  // The process was a child of the supervisor: gone with it.
  if (!garde) co_return std::nullopt;
  if (!demarree) {
    derniereErreur_ = TEXTE_LANCEMENT + processus->errorString();
    processus->deleteLater();
    co_return std::nullopt;
  }
  co_return Lance{processus, fin.tache()};
}

// Output arrives in arbitrary chunks, so the unfinished tail waits in the shared Flux. With
// "ab\ncd" then "e\n", the first read hands over "ab" and keeps "cd", and the second hands over
// "cde".
void Backend::_drainer(QProcess* processus, QProcess::ProcessChannel canal, const QString& label) {
  auto flux = std::make_shared<Flux>();
  auto traiter = [this, flux, label](const QByteArray& octets) {
    QString ligne = QString::fromUtf8(octets);
    if (ligne.endsWith('\r')) ligne.chop(1);
    if (ligne.trimmed().isEmpty()) return;
    // The log takes the first 40 non-blank lines of each stream of a process. Later ones still
    // reach _lignes, so a crash report shows the latest output however much came before.
    if (flux->journalisees < LIGNES_GARDEES) {
      ++flux->journalisees;
      journal(QStringLiteral("moteur (%1): %2").arg(label, ligne));
    }
    _ajouterLigne(ligne);
  };
  auto lire = [processus, canal, flux, traiter](bool fin) {
    flux->reste += canal == QProcess::StandardOutput ? processus->readAllStandardOutput()
                                                     : processus->readAllStandardError();
    qsizetype debut = 0;
    for (qsizetype saut; (saut = flux->reste.indexOf('\n', debut)) >= 0; debut = saut + 1)
      traiter(flux->reste.mid(debut, saut - debut));
    flux->reste.remove(0, debut);
    // A process can end without finishing its last line, which is often the useful one; no line
    // end will follow, so it is handed over as it stands.
    if (fin && !flux->reste.isEmpty()) {
      traiter(flux->reste);
      flux->reste.clear();
    }
  };
  connect(processus,
          canal == QProcess::StandardOutput ? &QProcess::readyReadStandardOutput : &QProcess::readyReadStandardError,
          this, [lire] { lire(false); });
  connect(processus, &QProcess::finished, this, [lire] { lire(true); });
}

void Backend::_ajouterLigne(const QString& ligne) {
  // Both streams share this list, in order of arrival. The 41st line pushes out the first.
  _lignes.append(ligne);
  if (_lignes.size() > LIGNES_GARDEES) _lignes.removeFirst();
}

// Polls up to 120 times with 250 ms before each request, so a silent engine gets at least 30 s,
// plus the time the requests take. On failure derniereErreur_ is set here, while the process
// itself is left for _demarrer to kill.
Tache<bool> Backend::_attendreSante(QPointer<QProcess> processus) {
  QPointer<Backend> garde(this);
  for (int essai = 0; essai < ESSAIS_SANTE; ++essai) {
    co_await horloge_.pause(INTERVALLE_SANTE);
    if (!garde) co_return false;
    const auto reponse = co_await api_.sante();
    if (!garde) co_return false;
    if (reponse) {
      api_.lireJeton(true);
      co_return true;
    }
    // Looked at only after a missing answer: an engine that replied counts as started even if it
    // has ended since, and _surveillerFin then handles that end.
    if (!processus || processus->state() == QProcess::NotRunning) {
      // An engine leaves at once when its port is taken; a program that answers the health
      // route with anything but ours is only found here.
      const bool pris = co_await api_.portEcoute();
      if (!garde) co_return false;
      portOccupe_ = pris;
      derniereErreur_ = pris ? TEXTE_PORT_OCCUPE : TEXTE_ARRET_DEMARRAGE;
      co_return false;
    }
  }
  derniereErreur_ = TEXTE_MUET;
  co_return false;
}

Tache<void> Backend::_surveillerFin(QPointer<QProcess> processus, Tache<int> fin) {
  QPointer<Backend> garde(this);
  const int code = co_await fin;
  if (!garde || !processus || processus != processus_) co_return;
  // Ended while its start waits for its first answer: that wait decides. A start that failed
  // has let the process go; one that succeeded keeps it, and its end is then a crash.
  if (attenteSante_ && enAttenteSante_ == processus) {
    // Copied because _demarrer resets attenteSante_ when the wait ends, while this coroutine still
    // holds on to the task.
    const Tache<bool> attente = *attenteSante_;
    co_await attente;
    if (!garde || !processus || processus != processus_) co_return;
  }
  // A stop requested during this delay clears processus_, and the check below then drops the end
  // instead of counting it as a crash.
  co_await horloge_.pause(GRACE_FIN);
  if (!garde || !processus || processus != processus_) co_return;

  processus_ = nullptr;
  liberer(processus);
  codeSortie_ = code;
  termineLe_ = horloge_.maintenant();
  // Copied now, since the next launch empties _lignes.
  dernieresLignes_ = _lignes;
  journal(QStringLiteral("moteur terminé de lui-même, code %1").arg(code));
  for (const QString& ligne : dernieresLignes_) journal(QStringLiteral("moteur (dernières lignes): ") + ligne);
  _planifierRelance();
}

// _essais counts the restarts of the current series and picks the delay: the third in a row finds
// it at 2, waits 15 s and is announced as attempt 3. After five the table is used up and the
// restart is given up. A last launch 120 s old or more sets the count back to 0.
void Backend::_planifierRelance() {
  if (serieClose(lanceLe_, horloge_.maintenant())) _essais = 0;
  if (_essais >= static_cast<int>(std::size(DELAIS_RELANCE))) {
    derniereErreur_ =
        QStringLiteral("Le moteur de capture s'arrête à chaque lancement. Copiez le diagnostic puis relancez Quillax.");
    journal(QStringLiteral("moteur: relance abandonnée après %1 essais").arg(_essais));
    _definirRelance(EtatRelance::abandonnee);
    return;
  }
  const int delai = DELAIS_RELANCE[_essais];
  ++_essais;
  derniereErreur_ = texteRelance(codeSortie_, delai, _essais);
  journal(QStringLiteral("moteur: relance dans %1 s (essai %2)").arg(delai).arg(_essais));
  _annulerMinuterie();
  _minuterie = horloge_.minuterie(std::chrono::seconds(delai), this, [this] { _relancer(); });
  // Comes after derniereErreur_ is written, because listeners of relanceChange read that text.
  _definirRelance(EtatRelance::enCours);
}

// Also called with the state unchanged, to publish a new text. The given-up case passes
// derniereErreur_ on to the client, so that text must be set beforehand.
void Backend::_definirRelance(EtatRelance relance) {
  relance_ = relance;
  switch (relance) {
    case EtatRelance::aucune:
      api_.definirIndisponible(std::nullopt);
      break;
    case EtatRelance::enCours:
      api_.definirIndisponible(TEXTE_REDEMARRE);
      break;
    case EtatRelance::abandonnee:
      api_.definirIndisponible(derniereErreur_.value_or(TEXTE_INTROUVABLE));
      break;
  }
  emit relanceChange();
}

void Backend::_definirAttente(std::optional<QString> attente) {
  attente_ = std::move(attente);
  emit attenteChange();
}

// Any missing health answer counts as the departure. The limit is tested before each round, so the
// last pause and request can run slightly past 5 s.
Tache<bool> Backend::_attendreDepart() {
  QPointer<Backend> garde(this);
  journal(QStringLiteral("moteur: le moteur en place refuse le jeton, attente de son départ"));
  _definirAttente(TEXTE_ANCIEN_MOTEUR);
  const QDateTime debut = horloge_.maintenant();
  const qint64 limite = std::chrono::milliseconds(ATTENTE_DEPART).count();
  bool parti = false;
  while (!parti && debut.msecsTo(horloge_.maintenant()) < limite) {
    co_await horloge_.pause(INTERVALLE_SANTE);
    if (!garde) co_return false;
    parti = !(co_await api_.sante()).has_value();
    if (!garde) co_return false;
  }
  _definirAttente(std::nullopt);
  co_return parti;
}

Tache<void> Backend::_relancer() {
  QPointer<Backend> garde(this);
  // This runs from the timer's own callback, so the timer is deleted later, not on the spot.
  if (_minuterie) _minuterie->deleteLater();
  _minuterie = nullptr;
  bool reussi = false;
  try {
    reussi = co_await demarrer();
  } catch (...) {
    reussi = false;
  }
  if (!garde) co_return;
  if (reussi) {
    journal(QStringLiteral("moteur relancé"));
    co_return;
  }
  journal(QStringLiteral("moteur: relance ratée (%1)").arg(derniereErreur_.value_or(QStringLiteral("sans détail"))));
  // Another try makes sense only when no child is left and the port is free. A port held by
  // someone else ends the series at once, whatever delays remain.
  if (!processus_ && !portOccupe_)
    _planifierRelance();
  else
    _definirRelance(EtatRelance::abandonnee);
}

void Backend::_annulerMinuterie() {
  if (_minuterie) {
    _minuterie->stop();
    _minuterie->deleteLater();
  }
  _minuterie = nullptr;
}

void Backend::arreter() {
  _annulerMinuterie();
  // Stopped on purpose: the engine is no longer coming back by itself.
  if (relance_ != EtatRelance::aucune) _definirRelance(EtatRelance::aucune);
  if (!processus_) return;
  QProcess* processus = processus_;
  // Cleared before terminate() so that the watcher takes the coming end as intended. The call does
  // not wait for the process to leave; liberer deletes the object once it has ended.
  processus_ = nullptr;
  processus->terminate();
  liberer(processus);
}

Tache<bool> Backend::redemarrer() {
  QPointer<Backend> garde(this);
  if (processus_) {
    arreter();
    // demarrer would take the departing engine for a working one as long as it answers. Up to 12
    // pauses of 250 ms, at least 3 s, are allowed for it to fall silent; after that the start is
    // tried anyway.
    for (int essai = 0; essai < ESSAIS_ARRET; ++essai) {
      co_await horloge_.pause(INTERVALLE_SANTE);
      if (!garde) co_return false;
      const auto reponse = co_await api_.sante();
      if (!garde) co_return false;
      if (!reponse) break;
    }
  }
  // A restart by hand gets the full series of automatic attempts again.
  _essais = 0;
  co_return co_await demarrer();
}

Backend& backend() {
  // Never destroyed: its process and timers belong to the application's whole life.
  static auto* instance = new Backend(api());
  return *instance;
}

}  // namespace quillax
