// The area selector under a real Wayland compositor, where a window cannot
// place itself: it must go full screen on the output being captured, whichever
// output the window and the focus were on, and come back when cancelled.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>

#include "capture/service_capture.hpp"
#include "coquille/app_quillax.hpp"
#include "coquille/composition.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/environnement_wayland.hpp"
#include "support/fenetres_sway.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using test::attendre;

// An upper bound, not a pause: each wait returns as soon as its condition holds.
constexpr int LIMITE_MS = 15000;

// Needs a running sway session, since swayCourant() is dereferenced unchecked: SetUp skips the
// test when there is none.
std::string swaymsg(const std::vector<std::string>& arguments) {
  std::vector<std::string> commande{"swaymsg"};
  commande.insert(commande.end(), arguments.begin(), arguments.end());
  return test::swayCourant()->executer(commande);
}

// This process's window as sway sees it.
std::optional<test::FenetreSway> vueSway() { return test::fenetreSway(*test::swayCourant(), getpid()); }

QRect rectSortie(const QString& nom) { return test::sortieSway(*test::swayCourant(), nom); }

class SelecteurZoneWayland : public testing::Test {
 protected:
  // The order matters: the session's user is given the folder before the engine starts under that
  // user's launcher, and the API client needs the port of an engine that is ready.
  void SetUp() override {
    if (!test::swayCourant()) GTEST_SKIP() << test::raisonSansWayland();
    test::SessionSway& sway = *test::swayCourant();
    sway.donner(isole_.maison());
    test::OptionsMoteur options;
    options.lanceur = sway.lanceur();
    options.executable = sway.installer(QUILLAX_BACKEND_EXE);
    options.environnement = sway.environnement();
    // Set after the session's environment is copied in, because that assignment replaces the whole
    // map and would drop this entry.
    options.environnement["QUILLAX_DONNEES"] = isole_.donnees().string();
    moteur_.emplace(std::move(options));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
    api_.emplace(QStringLiteral("http://127.0.0.1:%1").arg(moteur_->port()));
    controle_.emplace(fenetre_);
    service_.emplace(*api_, *controle_, horlogeSysteme(), ecransCaptureReels());

    auto* disposition = new QVBoxLayout(&fenetre_);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(navigateur_);
    navigateurCle().attacher(navigateur_);
    // The main window's own minimum, larger than either output.
    fenetre_.setMinimumSize(LARGEUR_MIN_FENETRE, HAUTEUR_MIN_FENETRE);
  }
  // The key outlives the fixture, while the navigator is a child of fenetre_ and dies with it:
  // left attached, it would point at a destroyed widget.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  // Shows the window on that output, the focus there too: where a new window
  // and a full-screen request without an output would go.
  void montrerSur(const QString& sortie) {
    // The focus moves before the window is shown, because sway opens a new window on the focused
    // output.
    swaymsg({"focus", "output", sortie.toStdString()});
    fenetre_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vueSway() && vueSway()->sortie == sortie; }, LIMITE_MS))
        << "la fenêtre est sur " << (vueSway() ? vueSway()->sortie.toStdString() : "aucune sortie");
  }

  // Waits, with the event loop running, until the selector is the current page, visible, and its
  // window full screen. Returns null when the time runs out, so the caller must check it.
  EcranSelecteurZone* selecteurPret() {
    EcranSelecteurZone* selecteur = nullptr;
    const bool pret = QTest::qWaitFor(
        [&] {
          selecteur = qobject_cast<EcranSelecteurZone*>(navigateur_->pageCourante());
          return selecteur && selecteur->isVisible() && fenetre_.isFullScreen();
        },
        LIMITE_MS);
    return pret ? selecteur : nullptr;
  }

  // Members are destroyed from last to first: the service goes before the window control and the
  // API client it was built from, and the engine before the folder that holds its data.
  test::EnvironnementIsole isole_;
  std::optional<test::Moteur> moteur_;
  std::optional<ApiQuillax> api_;
  QWidget fenetre_;
  Navigateur* navigateur_ = new Navigateur(new QLabel(QStringLiteral("galerie")));
  std::optional<FenetreQt> controle_;
  std::optional<ServiceCapture> service_;
};

TEST_F(SelecteurZoneWayland, PleinEcranSurLaSortieCaptureeQuelleQueSoitLaSortieActive) {
  struct Cas {
    int ecran;
    QString capturee;
    QString active;
  };
  // The focus is on the other output in both cases, so a full-screen request that named no output
  // would land on the wrong one. Display numbers start at 1: 2 goes with HEADLESS-2.
  for (const Cas& c : {Cas{2, "HEADLESS-2", "HEADLESS-1"}, Cas{1, "HEADLESS-1", "HEADLESS-2"}}) {
    SCOPED_TRACE(c.capturee.toStdString());
    montrerSur(c.active);
    const QRect attendu = rectSortie(c.capturee);
    ASSERT_FALSE(attendu.isEmpty());

    // The choice is made before the capture starts. The task then stays pending while the test
    // drives the selector, and is only awaited after Escape has ended the selection.
    service_->ecranChoisi = c.ecran;
    Tache<void> zone = service_->capturerZone();
    EcranSelecteurZone* selecteur = selecteurPret();
    ASSERT_NE(selecteur, nullptr);
    ASSERT_NE(fenetre_.windowHandle(), nullptr);
    EXPECT_EQ(fenetre_.windowHandle()->screen()->name().toStdString(), c.capturee.toStdString());
    // Qt's own idea of the size is checked first, then sway's view of the output and rectangle,
    // since the two sides are updated separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre_.size() == attendu.size(); }, LIMITE_MS))
        << fenetre_.width() << "x" << fenetre_.height();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto vue = vueSway();
          return vue && vue->pleinEcran && vue->sortie == c.capturee && vue->rect == attendu;
        },
        LIMITE_MS))
        << "sway la voit sur " << (vueSway() ? vueSway()->sortie.toStdString() : "aucune sortie");

    // Sent straight to the selector's widget, not through the compositor, so it works wherever
    // sway keeps the keyboard focus.
    QTest::keyClick(selecteur, Qt::Key_Escape);
    attendre(zone);
    EXPECT_FALSE(fenetre_.isFullScreen());
    EXPECT_TRUE(fenetre_.isVisible());
    // A depth of 1 means the selector's page is gone and only the gallery is left.
    EXPECT_EQ(navigateur_->profondeur(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vueSway() && !vueSway()->pleinEcran; }, LIMITE_MS));
    // Hidden so that the next round's show() opens the window afresh, on the output focused by
    // then.
    fenetre_.hide();
  }
}

}  // namespace
}  // namespace quillax
