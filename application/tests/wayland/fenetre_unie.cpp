// quillax-fenetre-unie LARGEUR HAUTEUR COULEUR
// A window of one colour (#rrggbb) and a fixed size in logical units, for the desktop tests
// that capture another program's window. Says "active" and "inactive" on its standard output
// as the desktop gives and takes its focus.
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class FenetreUnie : public QWidget {
 protected:
  void changeEvent(QEvent* evenement) override {
    if (evenement->type() == QEvent::ActivationChange) {
      std::printf("%s\n", isActiveWindow() ? "active" : "inactive");
      std::fflush(stdout);
    }
    QWidget::changeEvent(evenement);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 4) return 2;
  const QColor couleur(QString::fromLatin1(argv[3]));
  if (!couleur.isValid()) return 2;
  FenetreUnie fenetre;
  fenetre.setWindowTitle(QStringLiteral("quillax-fenetre-unie"));
  QPalette palette = fenetre.palette();
  palette.setColor(QPalette::Window, couleur);
  fenetre.setPalette(palette);
  fenetre.setAutoFillBackground(true);
  fenetre.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
  fenetre.show();
  return application.exec();
}
