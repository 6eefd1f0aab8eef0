// The three self-test modes of the real executable and engine on a private X server: every
// line the run writes, in order, an empty library at the end, and nothing left running
// after the tray's quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include "capture/bureau_x11.hpp"
#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/ecran_x11.hpp"
#include "support/quillax_reel.hpp"
#include "support/trayer.hpp"
#include "support/xvfb.hpp"

namespace quillax {
namespace {

using test::outil;
using test::QuillaxReel;

constexpr int LIMITE_MS = 30000;
const QColor MAGENTA(0xFF, 0x00, 0xFF);

struct Mode {
  const char* nom;
  QStringList lignes;
};

void PrintTo(const Mode& mode, std::ostream* flux) { *flux << mode.nom; }

std::string nomDuMode(const testing::TestParamInfo<Mode>& info) { return info.param.nom; }

// A window of plain magenta in the bottom left corner, away from the picker's cards, kept
// above the others (the previews are the screen under each window), listed by the window
// manager with its own process.
struct FenetreMagenta {
  FenetreMagenta() = default;
  FenetreMagenta(const FenetreMagenta&) = delete;
  FenetreMagenta& operator=(const FenetreMagenta&) = delete;
  ~FenetreMagenta() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  bool prete() {
    const std::string id = outil({"bash", "-c", "xdotool search --onlyvisible --name '^Magenta$' || true"});
    if (id.empty()) return false;
    const std::int64_t fenetre = std::stoll(id);
    outil({"xprop", "-id", std::to_string(fenetre), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
           std::to_string(pid)});
    const test::PlaceFenetre ou = test::place_xwininfo(fenetre);
    place = QRect(ou.gauche, ou.haut, 240, 160);
    if (test::fenetres_listees().find("Magenta") == std::string::npos) return false;
    outil({"wmctrl", "-r", "Magenta", "-b", "add,above"});
    return true;
  }

  pid_t pid = test::xvfbCourant().lancer(
      {"xmessage", "-bg", "#FF00FF", "-fg", "#FF00FF", "-title", "Magenta", "-geometry", "240x160+20+620", " "});
  QRect place;
};

// The centre of the largest patch of magenta on the screen outside this rectangle: the
// preview of the magenta window on its card (the main window's card may show a corner of it).
std::optional<QPoint> apercuMagentaHors(const QRect& exclue, const QString& dossier) {
  const std::optional<test::Amas> tache = test::plusGrandAmas(
      test::ecranX11(dossier), [](QColor c) { return c == MAGENTA; }, exclue);
  // A few stray pixels are no preview.
  if (!tache || tache->pixels < 400) return std::nullopt;
  return tache->cadre.center();
}

class Autotest : public testing::TestWithParam<Mode> {
 protected:
  static void SetUpTestSuite() { trayer_ = test::lancerTrayer(); }
  void SetUp() override {
    ApiQuillax api;
    ASSERT_EQ(test::attendre(api.sante()), std::nullopt) << "le port 5097 doit être libre";
  }
  static void TearDownTestSuite() {
    kill(trayer_, SIGKILL);
    waitpid(trayer_, nullptr, 0);
  }

  // Picks the magenta window in the window picker, as a user would, with the pointer.
  void choisirLaFenetre(const FenetreMagenta& fenetre, QuillaxReel& quillax) {
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
          return !outil({"bash", "-c", "xdotool search --onlyvisible --name '^Capturer une fenêtre$' || true"}).empty();
        },
        LIMITE_MS))
        << quillax.journal().toStdString();
    // The window's frame around its content, kept out of the search.
    const QRect cadre = fenetre.place.adjusted(-10, -40, 10, 10);
    std::optional<QPoint> carte;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (carte = apercuMagentaHors(cadre, quillax.maison())).has_value(); }, LIMITE_MS))
        << "l'aperçu de la fenêtre paraît sur sa carte";
    test::cliquerX11(*carte);
  }

  static pid_t trayer_;
};

pid_t Autotest::trayer_ = -1;

TEST_P(Autotest, ToutesLesLignesDansLOrdrePuisBibliothequeVide) {
  const Mode& mode = GetParam();
  std::optional<FenetreMagenta> fenetre;
  if (mode.nom == std::string("fenetre")) {
    fenetre.emplace();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenetre->prete(); }, LIMITE_MS));
  }
  QProcessEnvironment autotest;
  autotest.insert(QStringLiteral("QUILLAX_AUTOTEST"), QString::fromUtf8(mode.nom));
  QuillaxReel quillax(autotest);
  ASSERT_TRUE(quillax.demarrer()) << quillax.journal().toStdString();
  if (fenetre) {
    ASSERT_NO_FATAL_FAILURE(choisirLaFenetre(*fenetre, quillax));
  }

  const QString fin = QStringLiteral("autotest: capture de test supprimée");
  ASSERT_TRUE(quillax.attendreLigne(fin)) << quillax.journal().toStdString();
  const QStringList textes = test::textesJournal(quillax.journal());
  const std::optional<QString> absente = test::premiereAbsenteDansLOrdre(textes, mode.lignes);
  EXPECT_FALSE(absente.has_value()) << absente.value_or(QString()).toStdString() << "\n"
                                    << quillax.journal().toStdString();

  ApiQuillax api;
  EXPECT_TRUE(test::attendre(api.lister()).empty()) << "la capture de test est supprimée";
  EXPECT_TRUE(QDir(quillax.donnees() + "/captures").isEmpty()) << "ses fichiers aussi";
  EXPECT_TRUE(QDir(quillax.donnees() + "/vignettes").isEmpty());

  EXPECT_TRUE(quillax.quitterParLeTray()) << quillax.journal().toStdString();
  EXPECT_TRUE(quillax.moteursPartis()) << "aucun moteur de ce dossier ne reste";
}

const QString LANCEMENT = QStringLiteral("autotest: lancement du mode ");
const QStringList SUITE_EDITEUR{QStringLiteral("autotest: ajout d'annotations dans l'éditeur"),
                                QStringLiteral("autotest: enregistrement réussi"),
                                QStringLiteral("autotest: capture de test supprimée")};

INSTANTIATE_TEST_SUITE_P(Modes, Autotest,
                         testing::Values(Mode{"plein", QStringList{LANCEMENT + "plein"} + SUITE_EDITEUR},
                                         Mode{"zone", QStringList{LANCEMENT + "zone",
                                                                  QStringLiteral("autotest: zone auto-sélectionnée")} +
                                                          SUITE_EDITEUR},
                                         Mode{"fenetre", QStringList{LANCEMENT + "fenetre"} + SUITE_EDITEUR}),
                         nomDuMode);

}  // namespace
}  // namespace quillax
