// Renders every screen of the application in both themes to PNG files, on a private X server
// with a window manager, against a real engine with a prepared library: revue-ecrans FOLDER.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <csignal>
#include <iostream>

#include "apparence/theme_qt.hpp"
#include "revue/revue.hpp"
#include "support/bibliotheque.hpp"
#include "support/xvfb.hpp"

namespace quillax::revue {

void patienter(int ms) {
  QElapsedTimer minuteur;
  minuteur.start();
  while (minuteur.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Revue::choisirTheme(const QString& nom, const Theme& theme) {
  appliquerTheme(theme);
  theme_ = nom;
}

void Revue::photographier(QWidget& ecran, const QString& nom) {
  patienter(400);
  enregistrer(ecran.grab(), nom);
}

void Revue::photographierEcran(QWidget& fenetre, const QString& nom) {
  patienter(600);
  // The window and whatever it opened: a dialog may be larger than a small window.
  QRect cadre = fenetre.window()->frameGeometry();
  for (QWidget* autre : QApplication::topLevelWidgets())
    if (autre->isVisible()) cadre |= autre->frameGeometry();
  enregistrer(QGuiApplication::primaryScreen()->grabWindow(0, cadre.x(), cadre.y(), cadre.width(), cadre.height()),
              nom);
}

void Revue::manquer(const QString& nom) {
  std::cerr << "écran absent: " << nom.toStdString() << '-' << theme_.toStdString() << std::endl;
  ++echecs_;
}

void Revue::enregistrer(const QPixmap& image, const QString& nom) {
  const QString chemin = QStringLiteral("%1/%2-%3.png").arg(dossier_, nom, theme_);
  if (image.isNull() || !image.save(chemin)) {
    std::cerr << "impossible d'écrire " << chemin.toStdString() << std::endl;
    ++echecs_;
    return;
  }
  std::cout << chemin.toStdString() << std::endl;
}

}  // namespace quillax::revue

int main(int argc, char** argv) {
  using namespace quillax;
  if (argc != 2) {
    std::cerr << "usage: revue-ecrans DOSSIER" << std::endl;
    return 2;
  }
  const QString dossier = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(dossier);
  // The screen is larger than the largest window, so that dialogs and frames fit on it.
  test::Xvfb xvfb({1600, 1000});
  test::VariableTemporaire plateforme("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  revue::Revue revue(dossier);

  revue::revueDemarrage(revue);
  // One engine: every client reads the token of its data folder.
  test::MoteurAuthentifie moteur;
  if (!moteur.moteur().attendre_pret()) {
    std::cerr << "Le moteur ne répond pas." << std::endl;
    return 1;
  }
  const int port = moteur.moteur().port();
  revue::revueGalerie(revue, moteur);
  revue::revueReglagesWayland(revue, port);
  revue::revueCapture(revue, port, xvfb);
  revue::revueEditeur(revue, port);
  // Last: the engine goes, the gallery says so.
  ::kill(moteur.moteur().pid(), SIGKILL);
  (void)moteur.moteur().attendre_fin(std::chrono::seconds(5));
  revue::revueGalerieErreur(revue, port);
  return revue.echecs() == 0 ? 0 : 1;
}
