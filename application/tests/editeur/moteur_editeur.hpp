#pragma once

// A real engine with a library of its own, and the editor opened on the page stack over it.
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <functional>

#include "ecrans/editeur/canvas_editeur.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "moteur/api.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax::test {

// Runs the event loop until `condition` holds; false when time ran out.
inline bool attendreQue(const std::function<bool()>& condition, int limiteMs = 20000) {
  return QTest::qWaitFor(condition, limiteMs);
}

// The visible dialog of kind `D` that `editeur` opened, waited for; null when none came.
template <class D = QDialog>
D* dialogueOuvert(const QWidget* editeur) {
  D* trouve = nullptr;
  (void)attendreQue([&] {
    for (D* d : editeur->findChildren<D*>())
      if (d->isVisible()) trouve = d;
    return trouve != nullptr;
  }, 5000);
  return trouve;
}

// Bands of colour and a diagonal, so that a wrong image or a flattened one shows.
inline QImage imageEssai(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x)
      image.setPixel(x, y, qRgb((x * 255) / largeur, (y * 255) / hauteur, ((x / 40 + y / 40) % 2) * 200));
  return image;
}

class MoteurEditeur {
 public:
  MoteurEditeur() : api_(QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())) {
    if (!moteur_.attendre_pret()) throw std::runtime_error("le moteur ne répond pas");
  }

  ApiQuillax& api() { return api_; }
  Moteur& moteur() { return moteur_; }
  const std::filesystem::path& donnees() const { return env_.donnees(); }

  // A new capture of `image` in the library, through the import route.
  Capture importer(const QImage& image) {
    const std::filesystem::path fichier = env_.maison() / "import.png";
    if (!image.save(QString::fromStdString(fichier.string()), "PNG")) throw std::runtime_error("PNG");
    return attendre(api_.importerFichier(QString::fromStdString(fichier.string())));
  }

 private:
  EnvironnementIsole env_;
  Moteur moteur_;
  ApiQuillax api_;
};

// A window with the page stack, the editor pushed on it and loaded.
class EditeurOuvert {
 public:
  EditeurOuvert(const Capture& capture, ApiQuillax& api, QSize taille = {1200, 780})
      : racine_(new QWidget), navigateur_(racine_) {
    navigateur_.resize(taille);
    navigateur_.show();
    editeur_ = new EcranEditeur(capture, api);
    attente_.emplace(navigateur_.empiler<bool>(editeur_));
    if (!editeur_->charge() && !editeur_->erreur()) {
      QEventLoop boucle;
      QObject::connect(editeur_, &EcranEditeur::chargementTermine, &boucle, &QEventLoop::quit);
      QTimer::singleShot(15000, &boucle, &QEventLoop::quit);
      boucle.exec();
    }
    QCoreApplication::processEvents();
  }

  EcranEditeur* editeur() const { return editeur_; }
  CanvasEditeur* canvas() const { return editeur_->canvas(); }
  Navigateur& navigateur() { return navigateur_; }
  Tache<std::optional<bool>>& attente() { return *attente_; }

  // The canvas position showing the image point `p`.
  QPoint ecran(QPointF p) const {
    const QPointF q = QPointF(CanvasEditeur::marge, CanvasEditeur::marge) + canvas()->origine() + p * canvas()->echelle();
    return q.toPoint();
  }
  QPointF image(QPoint ecran) const { return canvas()->_versImage(QPointF(ecran) - QPointF(CanvasEditeur::marge, CanvasEditeur::marge)); }

  void glisser(QPointF de, QPointF a, int pas = 6) {
    const QPoint debut = ecran(de);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, debut);
    for (int i = 1; i <= pas; ++i) {
      const QPointF point = de + (a - de) * (double(i) / pas);
      QTest::mouseMove(canvas(), ecran(point));
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, ecran(a));
  }
  void toucher(QPointF p) {
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, ecran(p));
  }

 private:
  QWidget* racine_;
  Navigateur navigateur_;
  QPointer<EcranEditeur> editeur_;
  std::optional<Tache<std::optional<bool>>> attente_;
};

}  // namespace quillax::test
