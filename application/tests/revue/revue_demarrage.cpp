// The startup screen (starting, failed) and the permission screen, which a Linux engine never
// causes: the stand-in engine answers that capture is refused.
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>

#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/autorisation/autorisation.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "revue/revue.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/moteur.hpp"

namespace quillax::revue {

namespace {

// The startup screen as the window's root, over a supervisor whose only candidate folder
// holds the stand-in engine (or nothing), started with `environnement`.
class Demarrage {
 public:
  Demarrage(bool avecMoteur, QSize taille, std::vector<std::pair<std::string, std::optional<std::string>>> environnement) {
    std::filesystem::create_directories(candidat());
    if (avecMoteur) std::filesystem::create_symlink(QUILLAX_FAUX_MOTEUR, candidat() / "quillax-backend");
    for (auto& [nom, valeur] : environnement) variables_.push_back(std::make_unique<test::VariableTemporaire>(nom, valeur));
    ecran = new EcranDemarrage({api_, backend_, capture_, fenetre_});
    navigateur = std::make_unique<Navigateur>(ecran);
    navigateur->resize(taille);
    navigateur->show();
  }
  // The stand-in goes before its supervisor.
  ~Demarrage() {
    navigateur.reset();
    QPointer<QProcess> processus = backend_.processus();
    backend_.arreter();
    (void)QTest::qWaitFor([&] { return processus.isNull(); }, 5000);
  }
  bool attendre(_EtatDemarrage etat) {
    return QTest::qWaitFor([&] { return ecran->etat() == etat; }, 40000);
  }

 private:
  std::filesystem::path candidat() const { return racine_.chemin() / "candidat"; }

  test::EnvironnementIsole isolement_;
  test::DossierTemporaire racine_;
  int port_ = test::port_libre();
  test::VariableTemporaire varPort_{"QUILLAX_PORT", std::to_string(port_)};
  std::vector<std::unique_ptr<test::VariableTemporaire>> variables_;
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(port_)};
  Backend backend_{api_, {&horlogeSysteme(), [this] { return QStringList{QString::fromStdString(candidat().string())}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};

 public:
  EcranDemarrage* ecran;
  std::unique_ptr<Navigateur> navigateur;
};

void autorisation(Revue& revue, QSize taille, const QString& suffixe) {
  Demarrage d(true, taille, {{"FAUX_AUTORISATION", "false"}, {"FAUX_REGLAGE_THEME", revue.theme().toStdString()}});
  if (!d.attendre(_EtatDemarrage::autorisation)) return revue.manquer(QStringLiteral("autorisation") + suffixe);
  revue.photographier(*d.navigateur, QStringLiteral("autorisation") + suffixe);
  // The stand-in knows no request route: the request fails and says so in the message block.
  auto* ecran = qobject_cast<EcranAutorisation*>(d.ecran->ecranAffiche());
  const auto boutons = ecran->findChildren<QPushButton*>();
  for (QPushButton* bouton : boutons)
    if (bouton->text() == QStringLiteral("Demander l'autorisation")) bouton->click();
  if (!QTest::qWaitFor([&] { return ecran->message().has_value() && !ecran->occupe(); }, 10000))
    return revue.manquer(QStringLiteral("autorisation-message") + suffixe);
  revue.photographier(*d.navigateur, QStringLiteral("autorisation-message") + suffixe);
}

}  // namespace

void revueDemarrage(Revue& revue) {
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    {
      // A stand-in that never answers: the start stays under way.
      Demarrage d(true, GRANDE, {{"FAUX_MUET", ""}});
      revue.photographier(*d.navigateur, QStringLiteral("demarrage"));
    }
    for (const auto& [taille, suffixe] : TAILLES) {
      Demarrage d(false, taille, {});
      if (d.attendre(_EtatDemarrage::erreur))
        revue.photographier(*d.navigateur, QStringLiteral("demarrage-echec") + suffixe);
      else
        revue.manquer(QStringLiteral("demarrage-echec") + suffixe);
      autorisation(revue, taille, suffixe);
    }
  }
}

}  // namespace quillax::revue
