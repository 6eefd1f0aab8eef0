// The capture workflow's screens: the area selector over a desktop picture, without and with
// a selection, and the window picker over the gallery, listing real windows of the X server.
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include "ecrans/defilement/barre_defilement.hpp"
#include "ecrans/selecteur_fenetre/dialogue_fenetres.hpp"
#include "ecrans/selecteur_fenetre/selecteur_fenetre.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "revue/galerie_ouverte.hpp"
#include "revue/revue.hpp"
#include "support/xvfb.hpp"

namespace quillax::revue {

namespace {

void deplacer(QWidget* ecran, QPoint p, Qt::MouseButtons boutons) {
  QMouseEvent evenement(QEvent::MouseMove, QPointF(p), ecran->mapToGlobal(QPointF(p)), Qt::NoButton, boutons,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(ecran, &evenement);
}

void selecteurZone(Revue& revue, const QByteArray& bureau) {
  Navigateur navigateur(new QWidget);
  navigateur.showFullScreen();
  auto* ecran = new EcranSelecteurZone(bureau);
  Tache<std::optional<QRectF>> reponse = navigateur.empiler<QRectF>(ecran);
  if (!QTest::qWaitFor([&] { return ecran->imagePrete(); }, 10000)) return revue.manquer(QStringLiteral("selecteur-zone"));
  deplacer(ecran, {700, 420}, Qt::NoButton);
  // What the X server shows: under X11 the selector draws on a window of its own.
  revue.photographierEcran(navigateur, QStringLiteral("selecteur-zone-consigne"));
  QTest::mousePress(ecran, Qt::LeftButton, {}, {420, 260});
  for (int i = 1; i <= 10; ++i) deplacer(ecran, QPoint(420, 260) + QPoint(50, 30) * i, Qt::LeftButton);
  revue.photographierEcran(navigateur, QStringLiteral("selecteur-zone"));
  QTest::keyClick(ecran, Qt::Key_Escape);
  (void)QTest::qWaitFor([&] { return reponse.terminee(); }, 5000);
}

// The scrolling capture's bar beside its area, part way down a page: where the engine scrolls
// (the user may take over), and where only the user can.
void barreDefilement(Revue& revue, const QByteArray& bureau) {
  for (const bool automatique : {true, false}) {
    FenetreDefilement barre;
    barre.montrer(QRect(200, 120, 640, 480), automatique);
    barre.avancer(4280, QImage::fromData(bureau).copy(0, 200, 640, 480));
    patienter(300);
    revue.photographier(barre, automatique ? QStringLiteral("barre-defilement") : QStringLiteral("barre-defilement-manuel"));
  }
}

// The selection kept for adjusting, its handles and the magnifier, on a window of `taille`.
void selecteurZoneAjustee(Revue& revue, const QByteArray& bureau, QSize taille, const QString& suffixe) {
  const QString nom = QStringLiteral("selecteur-zone-ajustement") + suffixe;
  Navigateur navigateur(new QWidget);
  navigateur.resize(taille);
  navigateur.show();
  auto* ecran = new EcranSelecteurZone(bureau, OptionsZone{.ajuster = true});
  Tache<std::optional<QRectF>> reponse = navigateur.empiler<QRectF>(ecran);
  if (!QTest::qWaitFor([&] { return ecran->imagePrete() && ecran->isVisible(); }, 10000)) return revue.manquer(nom);
  const QPoint debut(taille.width() / 4, taille.height() / 4);
  const QPoint fin(taille.width() * 3 / 5, taille.height() * 3 / 5);
  QTest::mousePress(ecran, Qt::LeftButton, {}, debut);
  for (int i = 1; i <= 10; ++i) deplacer(ecran, debut + (fin - debut) * i / 10, Qt::LeftButton);
  QTest::mouseRelease(ecran, Qt::LeftButton, {}, fin);
  // The pointer near the bottom-right corner: the magnifier turns to stay in the window.
  deplacer(ecran, QPoint(taille.width() - 30, taille.height() - 30), Qt::NoButton);
  revue.photographierEcran(navigateur, nom);
  QTest::keyClick(ecran, Qt::Key_Escape);
  (void)QTest::qWaitFor([&] { return reponse.terminee(); }, 5000);
}

// Before any drag, with the adjustment on: the window under the pointer outlined. The rectangles
// are those of the terminal and the document viewer drawn in the desktop picture.
// With `cliquer`, the window picker's step on the desktop.
void selecteurZoneFenetre(Revue& revue, const QByteArray& bureau, bool cliquer) {
  const QString nom = cliquer ? QStringLiteral("selecteur-fenetre-bureau") : QStringLiteral("selecteur-zone-fenetre");
  Navigateur navigateur(new QWidget);
  navigateur.showFullScreen();
  auto* ecran = new EcranSelecteurZone(bureau, OptionsZone{.ajuster = !cliquer, .cliquerFenetre = cliquer});
  Tache<std::optional<QRectF>> reponse = navigateur.empiler<QRectF>(ecran);
  if (!QTest::qWaitFor([&] { return ecran->imagePrete() && ecran->isVisible(); }, 10000)) return revue.manquer(nom);
  ecran->definirFenetres({QRect(40, 60, 902, 642), QRect(1000, 71, 862, 900)});
  deplacer(ecran, {420, 380}, Qt::NoButton);
  revue.photographierEcran(navigateur, nom);
  QTest::keyClick(ecran, Qt::Key_Escape);
  (void)QTest::qWaitFor([&] { return reponse.terminee(); }, 5000);
}

void selecteurFenetre(Revue& revue, int port, QSize taille, const QString& suffixe) {
  Galerie g(port, taille);
  Tache<std::optional<ChoixFenetre>> choix = choisirFenetre(g.api, g.galerie);
  DialogueFenetres* dialogue = nullptr;
  (void)QTest::qWaitFor([&] {
    dialogue = g.galerie->findChild<DialogueFenetres*>();
    return dialogue && dialogue->fenetres().has_value();
  }, 15000);
  if (!dialogue || !dialogue->fenetres()) return revue.manquer(QStringLiteral("selecteur-fenetre") + suffixe);
  // The previews come from the engine, one grab per window.
  patienter(2500);
  revue.photographierEcran(*g.navigateur, QStringLiteral("selecteur-fenetre") + suffixe);
  dialogue->reject();
  (void)QTest::qWaitFor([&] { return choix.terminee(); }, 5000);
}

// A window of xmessage, which does not say which process it belongs to: it is told, so that
// the engine names its program as it does for any other application.
void fenetreAutre(test::Xvfb& xvfb, const char* position, const char* titre, const char* texte) {
  const pid_t pid = xvfb.lancer({"xmessage", "-geometry", position, "-title", titre, texte});
  QProcess recherche;
  recherche.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                                QStringLiteral("^%1$").arg(QString::fromUtf8(titre))});
  if (!recherche.waitForFinished(10000) || recherche.exitCode() != 0) return;
  const QString fenetre = QString::fromUtf8(recherche.readAllStandardOutput()).split('\n').value(0);
  QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-id"), fenetre, QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"),
                                              QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"),
                                              QString::number(pid)});
}

}  // namespace

void revueCapture(Revue& revue, int port, test::Xvfb& xvfb) {
  QFile fichier(QStringLiteral(QUILLAX_FIXTURES "/desktop-1080p.png"));
  if (!fichier.open(QIODevice::ReadOnly)) return revue.manquer(QStringLiteral("selecteur-zone"));
  const QByteArray bureau = fichier.readAll();
  // A few windows of another program for the picker to list, where the review's own windows
  // leave them in sight; one has no title of its own.
  fenetreAutre(xvfb, "+1230+60", "Notes de reunion", "Ordre du jour: budget, planning, recrutement.");
  fenetreAutre(xvfb, "+1230+300", "Rapport trimestriel - brouillon", "Chiffres a relire avant vendredi.");
  fenetreAutre(xvfb, "+60+880", "xmessage", "Sauvegarde terminee.");
  // One under the review's own windows: its preview shows it whole all the same.
  fenetreAutre(xvfb, "+300+260", "Sous Quillax", "Couverte par la galerie, entiere dans son apercu.");
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    selecteurZone(revue, bureau);
    barreDefilement(revue, bureau);
    selecteurZoneFenetre(revue, bureau, false);
    selecteurZoneFenetre(revue, bureau, true);
    for (const auto& [taille, suffixe] : TAILLES) {
      selecteurZoneAjustee(revue, bureau, taille, suffixe);
      selecteurFenetre(revue, port, taille, suffixe);
    }
  }
}

}  // namespace quillax::revue
