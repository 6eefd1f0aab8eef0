// The settings screen: reading, saving what the engine keeps, each kind of row, and the
// failures, against a real engine or, for answers it never gives, a stand-in server.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "apparence/theme.hpp"
#include "capture/service_capture.hpp"
#include "composants/menu_deroulant.hpp"
#include "coquille/composition.hpp"
#include "ecrans/commun/lignes_reglages.hpp"
#include "ecrans/reglages/reglages.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/version.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/moteur.hpp"
#include "support/serveur_test.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::textesVisibles;

class FixtureReglages {
 protected:
  explicit FixtureReglages(QString adresse) : api_(std::move(adresse)) {}
  // Saving a theme changes a mode shared by the whole process, so it is put back for the tests
  // that follow.
  ~FixtureReglages() { modeTheme().definir(ModeTheme::systeme); }

  Contexte contexte() { return {api_, backend_, capture_, fenetre_}; }
  // Builds a fresh navigator with the settings screen on top and returns once the reading has
  // ended, whether it succeeded or failed. Calling it again replaces the navigator, so references
  // from an earlier call must no longer be used.
  EcranReglages& ouvrir() {
    navigateur_ = std::make_unique<Navigateur>(new QLabel(QStringLiteral("galerie")));
    QObject::connect(navigateur_.get(), &Navigateur::informe, [this](const QString& m) { messages_ << m; });
    navigateur_->resize(900, 700);
    // The navigator has to be shown, because isVisible is false for any widget whose window is
    // hidden, and the checks on the save button would then mean nothing.
    navigateur_->show();
    ecran_ = new EcranReglages(contexte());
    // The spy is in place before the screen is pushed, so the signal cannot be missed however
    // early the reading ends.
    QSignalSpy charge(ecran_, &EcranReglages::charge);
    navigateur_->empiler(ecran_);
    EXPECT_FALSE(ecran_->boutonEnregistrer()->isVisible()) << "pas de bouton pendant la lecture";
    EXPECT_TRUE(charge.wait(10000));
    return *ecran_;
  }
  // Clicks the button and waits for the save to end. The signal also marks a failed save, so
  // callers must check the message or the stored values to know the outcome.
  void enregistrer() {
    QSignalSpy fini(ecran_, &EcranReglages::enregistre);
    ecran_->boutonEnregistrer()->click();
    ASSERT_TRUE(fini.wait(10000));
  }
  template <class T>
  MenuDeroulant<T>* menu(const QString& libelle) const {
    // The search goes through QComboBox and the accessible name, then casts without a check: the
    // caller must give the T the menu was built with. An unknown label gives null.
    for (auto* m : ecran_->findChildren<QComboBox*>())
      if (m->accessibleName() == libelle) return static_cast<MenuDeroulant<T>*>(m);
    return nullptr;
  }

  ApiQuillax api_;
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
  std::unique_ptr<Navigateur> navigateur_;
  // Not an owner, and nothing resets it: once the navigator has closed the screen, this pointer
  // must not be used.
  EcranReglages* ecran_ = nullptr;
  QStringList messages_;
};

// Held in a base class so that the engine exists before FixtureReglages is built, since its
// constructor needs the port. Within it, the isolated environment comes first, so it is set up
// before the engine and removed after it.
struct MoteurIsole {
  test::EnvironnementIsole env_;
  test::Moteur moteur_;
};

class Reglages_ : public testing::Test, public MoteurIsole, public FixtureReglages {
 protected:
  Reglages_() : FixtureReglages(QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())) {}
  void SetUp() override { ASSERT_TRUE(moteur_.attendre_pret()); }
};

TEST_F(Reglages_, EnregistreLesChampsNettoyesEtMontreCeQueLeMoteurGarde) {
  EcranReglages& ecran = ouvrir();
  ASSERT_TRUE(ecran.copie().has_value());
  EXPECT_TRUE(ecran.boutonEnregistrer()->isVisible());
  EXPECT_EQ(ecran._controleur(QStringLiteral("limite_historique"))->text(), QStringLiteral("200"));

  ecran._controleur(QStringLiteral("limite_historique"))->setText(QStringLiteral(" 500 "));
  ecran._controleur(QStringLiteral("ollama_modele"))->setText(QStringLiteral("  llava  "));
  menu<QString>(QStringLiteral("Thème de l'application"))->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
  // the test emits it to imitate one.
  emit menu<QString>(QStringLiteral("Thème de l'application"))->activated(2);
  EXPECT_EQ(modeTheme().valeur(), ModeTheme::systeme) << "le thème change à l'enregistrement seulement";
  enregistrer();
  EXPECT_EQ(messages_.back(), QStringLiteral("Réglages enregistrés."));
  EXPECT_EQ(ecran.copie()->value(QStringLiteral("limite_historique")), QStringLiteral("500"));
  EXPECT_EQ(ecran._controleur(QStringLiteral("limite_historique"))->text(), QStringLiteral("500"));
  EXPECT_EQ(modeTheme().valeur(), ModeTheme::sombre);
  // Read back through the API and not from the screen's copy, this proves what the engine stored,
  // including the trimming of the spaces around llava.
  const Reglages stockes = test::attendre(api_.lireReglages());
  EXPECT_EQ(stockes.value(QStringLiteral("limite_historique")), QStringLiteral("500"));
  EXPECT_EQ(stockes.value(QStringLiteral("ollama_modele")), QStringLiteral("llava"));
  EXPECT_EQ(stockes.value(QStringLiteral("theme")), QStringLiteral("sombre"));

  // Out of range: the engine keeps a value of its own, and the field shows it.
  ecran._controleur(QStringLiteral("limite_historique"))->setText(QStringLiteral("999999"));
  enregistrer();
  const QString garde = test::attendre(api_.lireReglages()).value(QStringLiteral("limite_historique"));
  EXPECT_NE(garde, QStringLiteral("999999"));
  EXPECT_EQ(ecran._controleur(QStringLiteral("limite_historique"))->text(), garde);
}

TEST_F(Reglages_, DossierChoisiPuisRemisParDefaut) {
  EcranReglages& ecran = ouvrir();
  auto* dossier = ecran.findChild<LigneDossier*>();
  ASSERT_NE(dossier, nullptr);
  EXPECT_EQ(dossier->texteAffiche(), QStringLiteral("Images/Quillax"));
  // isVisibleTo asks whether the button would show if the screen did, so the answer does not
  // depend on the window's state.
  EXPECT_FALSE(dossier->boutonDefaut()->isVisibleTo(&ecran));
  const QString choisi = QString::fromStdString(env_.maison().string());
  dossier->definir(choisi);
  EXPECT_EQ(dossier->texteAffiche(), choisi);
  ASSERT_TRUE(dossier->boutonDefaut()->isVisibleTo(&ecran));
  static_cast<QAbstractButton*>(dossier->boutonDefaut())->click();
  EXPECT_EQ(dossier->texteAffiche(), QStringLiteral("Images/Quillax"));
  EXPECT_FALSE(dossier->boutonDefaut()->isVisibleTo(&ecran));
  enregistrer();
  EXPECT_EQ(test::attendre(api_.lireReglages()).value(QStringLiteral("dossier_export")), QString());
}

// Three unpinned captures and a pinned one: a limit typed below three says, before any save,
// how many the next capture deletes, and that capture deletes exactly that many.
TEST_F(Reglages_, LimiteAbaisseeDitCeQueLaProchaineCaptureSupprime) {
  QTemporaryDir dossier;
  const QString fichier = dossier.filePath(QStringLiteral("image.png"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(fichier));
  std::vector<Capture> importees;
  // The same file is imported four times and must give four separate captures; pinning the first
  // leaves three that the limit can delete.
  for (int i = 0; i < 4; ++i) importees.push_back(test::attendre(api_.importerFichier(fichier)));
  test::attendre(api_.epingler(importees.front().id));

  EcranReglages& ecran = ouvrir();
  // The count of unpinned captures may arrive after the settings, so the end of loading is not
  // enough to rely on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ecran.nonEpinglees().has_value(); }, 10000));
  EXPECT_EQ(*ecran.nonEpinglees(), 3);
  auto* historique = ecran.findChild<LigneHistorique*>();
  ASSERT_NE(historique, nullptr);
  QLineEdit* champ = ecran._controleur(QStringLiteral("limite_historique"));
  // A limit below the count announces count + 1 - limit, the extra one being the next capture:
  // with 3 captures, a limit of 2 gives 2. Zero is read as 1, hence 3, and an empty field is read
  // as 200, hence no warning. A limit equal to the count announces nothing.
  const struct {
    const char* saisie;
    const char* avertissement;
  } cas[] = {{"200", ""},
             {"3", ""},
             {"2", "La prochaine capture supprimera 2 captures anciennes."},
             {"0", "La prochaine capture supprimera 3 captures anciennes."},
             {"", ""},
             {"1", "La prochaine capture supprimera 3 captures anciennes."}};
  for (const auto& c : cas) {
    champ->setText(QString::fromUtf8(c.saisie));
    EXPECT_EQ(historique->avertissement().toStdString(), c.avertissement) << c.saisie;
    EXPECT_EQ(textesVisibles(&ecran).filter(QStringLiteral("La prochaine capture")).join('|').toStdString(),
              c.avertissement)
        << c.saisie;
  }
  EXPECT_EQ(test::attendre(api_.lireReglages()).value(QStringLiteral("limite_historique")), QStringLiteral("200"))
      << "dit avant tout enregistrement";

  // The field still holds the last case, 1, so that is the limit saved. The import brings the
  // unpinned captures to 4 and the purge brings them back to 1.
  enregistrer();
  test::attendre(api_.importerFichier(fichier));
  int nonEpinglees = 0;
  // The negated flag counts as 1 for an unpinned capture and 0 for a pinned one.
  for (const Capture& c : test::attendre(api_.lister())) nonEpinglees += !c.epingle;
  EXPECT_EQ(nonEpinglees, 1) << "3 anciennes supprimées, la nouvelle gardée";
}

TEST(LigneHistorique, LimiteLueCommeLeMoteurEtCapturesPurgees) {
  const struct {
    const char* saisie;
    int limite;
  } cas[] = {{"500", 500}, {" 12 ", 12}, {"0", 1}, {"99999", 5000}, {"", 200}, {"abc", 200}};
  // Spaces are trimmed, numbers are brought within 1 to 5000, and text that is no number gives the
  // default of 200.
  for (const auto& [saisie, limite] : cas) EXPECT_EQ(limiteHistoriqueLue(QString::fromUtf8(saisie)), limite) << saisie;
  // The limit comes first and the count second: 200 captures under a limit of 188 give 200 + 1 -
  // 188 = 13. Once the limit reaches the count the result is 0, not 1.
  EXPECT_EQ(capturesPurgees(188, 200), 13);
  EXPECT_EQ(capturesPurgees(200, 200), 0);
  EXPECT_EQ(capturesPurgees(5000, 20), 0);
}

// The folder dialog opens in the export folder, or in the pictures folder of the user's
// directories while none is set.
TEST_F(Reglages_, DialogueDeDossierOuvertDansLeDossierDExport) {
  // The folder has an unusual name so that finding it proves the user's directories file was read,
  // not a default name guessed.
  const fs::path images = env_.maison() / "Mes images";
  const fs::path exports = env_.maison() / "Exports";
  fs::create_directories(images);
  fs::create_directories(exports);
  fs::create_directories(env_.maison() / ".config");
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the screen looks for it.
  std::ofstream(env_.maison() / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Mes images\"\n";
  test::VariableTemporaire configuration("XDG_CONFIG_HOME", (env_.maison() / ".config").string());

  EcranReglages& ecran = ouvrir();
  auto* dossier = ecran.findChild<LigneDossier*>();
  ASSERT_NE(dossier, nullptr);
  auto* choisir = test::bouton<QPushButton>(dossier, QStringLiteral("Choisir…"));
  ASSERT_NE(choisir, nullptr);
  const struct {
    QString reglage;
    fs::path ouvert;
  } cas[] = {{QString(), images}, {QString::fromStdString(exports.string()), exports}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ouvert.string());
    dossier->definir(c.reglage);
    choisir->click();
    QFileDialog* dialogue = nullptr;
    // The predicate also stores the dialog it finds, since the dialog may appear some time after
    // the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialogue = dossier->findChild<QFileDialog*>()) != nullptr; }, 10000));
    EXPECT_EQ(fs::path(dialogue->directory().absolutePath().toStdString()), c.ouvert);
    dialogue->reject();
    // The rejected dialog must be gone before the next pass, or findChild could return it instead
    // of the new one and the check would read the previous folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dossier->findChild<QFileDialog*>() == nullptr; }, 10000));
  }
}

TEST_F(Reglages_, JetonMasqueEtSectionsDeCeBureau) {
  EcranReglages& ecran = ouvrir();
  QLineEdit* jeton = ecran._controleur(QStringLiteral("cirrano_jeton"));
  jeton->setText(QStringLiteral("secret-123"));
  EXPECT_EQ(jeton->echoMode(), QLineEdit::Password);
  // The field holds the real text while displayText gives what is drawn, so this checks the
  // masking itself and not just the mode.
  EXPECT_FALSE(jeton->displayText().contains(QStringLiteral("secret")));
  const QStringList textes = textesVisibles(&ecran);
  EXPECT_FALSE(textes.join('\n').contains(QStringLiteral("secret-123")));
  for (const char* attendu : {"Apparence", "Capture", "Exports", "Texte (OCR)", "IA locale (Ollama)", "Cirrano",
                              "Raccourcis globaux", "Diagnostic", "Alt+Super+2", "Alt+Super+1", "Alt+Super+3",
                              "Alt+Super+4", "Copier le texte d'une zone", "Reconnaître le texte de chaque capture",
                              "Quillax · les captures restent sur votre machine. Aucune télémétrie."})
    EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(textes.contains(QStringLiteral("Autorisation macOS"))) << "pas de permission à demander ici";
  EXPECT_TRUE(textes.join('\n').contains(QStringLiteral("apt install tesseract-ocr")));
  // Only the start of the version text is checked, so the test does not depend on the engine's
  // version number.
  EXPECT_TRUE(textes.join('\n').contains(QStringLiteral(" · moteur v")));
}

TEST_F(Reglages_, RetourSansEnregistrerPerdLesChangements) {
  EcranReglages& ecran = ouvrir();
  ecran._controleur(QStringLiteral("ocr_langues"))->setText(QStringLiteral("deu"));
  QPointer<EcranReglages> parti(&ecran);
  navigateur_->fermer(&ecran);
  // The screen is still read after fermer, which relies on its deletion being deferred; the
  // QPointer then tells when it has really gone.
  EXPECT_FALSE(ecran.enregistrement()) << "pas d'enregistrement en partant";
  // Gone, it can start none any more; with no exchange left under way, anything it sent has
  // been answered before the read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return parti.isNull() && api_.echangesEnCours() == 0; }, 10000));
  EXPECT_NE(test::attendre(api_.lireReglages()).value(QStringLiteral("ocr_langues")), QStringLiteral("deu"));
}

TEST_F(Reglages_, MoteurMuetVueDErreurSansBouton) {
  ::kill(moteur_.pid(), SIGKILL);
  // Waiting for the process to end makes sure that the port no longer answers when the screen
  // starts reading.
  moteur_.attendre_fin(std::chrono::seconds(5));
  EcranReglages& ecran = ouvrir();
  EXPECT_FALSE(ecran.copie().has_value());
  ASSERT_TRUE(ecran.erreurChargement().has_value());
  EXPECT_FALSE(ecran.boutonEnregistrer()->isVisible());
  const QStringList textes = textesVisibles(&ecran);
  EXPECT_TRUE(textes.contains(QStringLiteral("Le moteur ne répond pas: les réglages sont illisibles pour le moment.\n") +
                              *ecran.erreurChargement()));
  EXPECT_TRUE(textes.contains(QStringLiteral("Moteur de capture")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Diagnostic")));
  EXPECT_TRUE(textes.contains(QStringLiteral("application ") + VERSION_APPLICATION + QStringLiteral(" · moteur muet")));
  // The save is called directly because its button is hidden. With no settings loaded it must end
  // without a message, neither success nor error.
  test::attendre(ecran._enregistrer());
  EXPECT_TRUE(messages_.isEmpty()) << "rien à enregistrer";
}

// A base class for the same reason as MoteurIsole: the server must exist before FixtureReglages
// asks for its address.
struct Serveur {
  test::ServeurTest serveur_;
};

// Answers the engine never gives: a stand-in server.
class ReglagesServeur : public testing::Test, public Serveur, public FixtureReglages {
 protected:
  ReglagesServeur() : FixtureReglages(serveur_.adresse()) {}
  void SetUp() override {
    serveur_.repondre("GET", "/api/sante", 200, R"({"ok":true,"nom":"Quillax","version":"1.2.3","plateforme":"linux"})");
    serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":true})");
  }
  // Returns the body of the first PUT received, so a test that saves twice would still see the
  // first one. Without any PUT it returns a null Json.
  Json corpsEnvoye() const {
    for (const auto& r : serveur_.requetes())
      if (r.methode == "PUT") return Json::parse(r.corps);
    return {};
  }
};

TEST_F(ReglagesServeur, ThemeInconnuRenvoyeTelQuelEtQualiteBornee) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"pastel","qualite":"150","limite_historique":"200"})");
  // The server echoes the body it receives, so after saving the screen gets back exactly what it
  // sent.
  serveur_.definir("PUT", "/api/reglages", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.body, "application/json");
  });
  EcranReglages& ecran = ouvrir();
  EXPECT_EQ(menu<QString>(QStringLiteral("Thème de l'application"))->currentText(), QStringLiteral("Suivre le système"));
  QSlider* curseur = ecran.findChild<LigneCurseur*>()->curseur();
  // The slider shows 150 as its maximum of 100, but showing is not editing: the copy keeps 150 and
  // the save sends it unchanged.
  EXPECT_EQ(curseur->value(), 100);
  EXPECT_EQ(curseur->minimum(), 40);
  EXPECT_EQ(curseur->singleStep(), 1);
  EXPECT_TRUE(textesVisibles(&ecran).contains(QStringLiteral("application ") + VERSION_APPLICATION +
                                              QStringLiteral(" · moteur v1.2.3 · linux")));
  enregistrer();
  EXPECT_EQ(corpsEnvoye().value("theme", ""), "pastel");
  EXPECT_EQ(corpsEnvoye().value("qualite", ""), "150") << "rien touché, rien changé";

  // Moving the slider writes to the copy at once, without a save, and a single step then takes 40
  // to 41.
  curseur->setValue(40);
  EXPECT_EQ(ecran.copie()->value(QStringLiteral("qualite")), QStringLiteral("40"));
  curseur->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(ecran.copie()->value(QStringLiteral("qualite")), QStringLiteral("41"));
}

// The scrolling capture's height limit in a spin box of the capture section: the stored value,
// or the default for one that is no number, each step a thousand pixels, within the range.
TEST_F(ReglagesServeur, HauteurDeDefilementEnPixels) {
  const struct {
    const char* stockee;
    int montree;
  } cas[] = {{"45000", 45000}, {"abc", 30000}, {"500", 2000}, {"250000", 100000}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.stockee);
    // The reply is set before the screen opens, because ouvrir triggers the reading; each pass
    // uses a new screen.
    serveur_.repondre("GET", "/api/reglages", 200, Json{{"hauteur_defilement", c.stockee}}.dump());
    EcranReglages& ecran = ouvrir();
    auto* nombre = ecran.findChild<QSpinBox*>();
    ASSERT_NE(nombre, nullptr);
    EXPECT_EQ(nombre->accessibleName(), QStringLiteral("Hauteur maximale d'une capture avec défilement"));
    EXPECT_EQ(nombre->value(), c.montree);
    EXPECT_EQ(nombre->minimum(), 2000);
    EXPECT_EQ(nombre->maximum(), 100000);
    EXPECT_EQ(ecran.copie()->value(QStringLiteral("hauteur_defilement")), QString::fromUtf8(c.stockee))
        << "rien touché, rien changé";
    nombre->setValue(12000);
    // One step up from 12000 gives 13000, and only such an edit replaces the stored text, even
    // when that text was out of range or no number.
    nombre->stepUp();
    EXPECT_EQ(ecran.copie()->value(QStringLiteral("hauteur_defilement")), QStringLiteral("13000"));
  }
}

TEST_F(ReglagesServeur, QualiteLueCommeNombre) {
  const struct {
    const char* stockee;
    int montree;
  } cas[] = {{"150", 100}, {"10", 40}, {"75", 75}, {"80.6", 81}, {"", 92}, {"abc", 92}, {" 60 ", 60}};
  // The result is limited to 40 through 100, so 10 gives 40; decimals are rounded, so 80.6 gives
  // 81; empty or unreadable text gives 92.
  for (const auto& [stockee, montree] : cas) EXPECT_EQ(qualiteAffichee(QString::fromUtf8(stockee)), montree) << stockee;
}

TEST_F(ReglagesServeur, EchecDEnregistrementGardeLaSaisie) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"clair","limite_historique":"200"})");
  serveur_.repondre("PUT", "/api/reglages", 500, R"({"erreur":"Disque plein."})");
  EcranReglages& ecran = ouvrir();
  ecran._controleur(QStringLiteral("limite_historique"))->setText(QStringLiteral("321"));
  enregistrer();
  EXPECT_EQ(messages_.back(), QStringLiteral("Erreur: Disque plein."));
  EXPECT_EQ(ecran._controleur(QStringLiteral("limite_historique"))->text(), QStringLiteral("321"));
  EXPECT_TRUE(ecran.boutonEnregistrer()->isEnabled()) << "on peut réessayer";
  // The server's settings say clair, yet the mode stays on systeme: neither reading the settings
  // nor a failed save may apply a theme.
  EXPECT_EQ(modeTheme().valeur(), ModeTheme::systeme);
}

}  // namespace
}  // namespace quillax
