// A window for the scrolling capture's test: a fixed header, a tall picture in
// a scroll area with its scroll bar, a fixed footer. Arguments: the three
// PNG files, the height of the scroll area's view and, optionally, how far one
// notch of the wheel scrolls.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdlib>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 5 && argc != 6) return 2;
  const QPixmap entete(argv[1]);
  const QPixmap page(argv[2]);
  const QPixmap pied(argv[3]);
  const int vue = std::atoi(argv[4]);

  QWidget fenetre;
  fenetre.setWindowTitle("quillax-defilement-qt");
  auto* disposition = new QVBoxLayout(&fenetre);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->setSpacing(0);
  auto* zone = new QScrollArea;
  zone->setFrameShape(QFrame::NoFrame);
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  zone->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* contenu = new QLabel;
  contenu->setPixmap(page);
  contenu->setFixedSize(page.size());
  zone->setWidget(contenu);
  if (argc == 6) {
    QApplication::setWheelScrollLines(1);
    zone->verticalScrollBar()->setSingleStep(std::atoi(argv[5]));
  }
  const int largeur = page.width() + zone->verticalScrollBar()->sizeHint().width();
  zone->setFixedSize(largeur, vue);
  // Header and footer are wider than the window: it shows their left part.
  const auto bandeau = [&](const QPixmap& image) {
    auto* etiquette = new QLabel;
    etiquette->setPixmap(image);
    etiquette->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etiquette->setFixedSize(largeur, image.height());
    return etiquette;
  };
  disposition->addWidget(bandeau(entete));
  disposition->addWidget(zone);
  disposition->addWidget(bandeau(pied));
  fenetre.setFixedSize(largeur, entete.height() + vue + pied.height());
  fenetre.move(20, 20);
  fenetre.show();
  return application.exec();
}
