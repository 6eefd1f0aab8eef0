// The editor's copy as a user sees it: the engine puts the final picture on the private X
// server's clipboard, read back with xclip.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "annotations/forme.hpp"
#include "capture/bureau_x11.hpp"
#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::outil;

// Upper bound in milliseconds for each polled wait in the test; a wait ends as soon as its
// condition holds.
constexpr int LIMITE_MS = 15000;

// Runs the capture service and navigator in this process against a real engine. Member order
// matters: api_ is built from moteur_'s port, and service_ from api_ and controle_, so each must
// come after what it uses.
class EditeurX11 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(moteur_.attendre_pret());
    outil({"xsetroot", "-solid", "#5080B0"});
    auto* disposition = new QVBoxLayout(&fenetre_);
    disposition->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the navigator to fenetre_, which then owns and deletes it; hence the
    // raw pointer.
    disposition->addWidget(navigateur_);
    navigateurCle().attacher(navigateur_);
    fenetre_.setGeometry(100, 100, 800, 600);
    fenetre_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre_));
  }
  // Detaches before the members are destroyed, while the navigator still exists.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  test::EnvironnementIsole env_;
  test::Moteur moteur_;
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())};
  QWidget fenetre_;
  Navigateur* navigateur_ = new Navigateur(new QLabel(QStringLiteral("galerie")));
  FenetreQt controle_{fenetre_};
  ServiceCapture service_{api_, controle_, horlogeSysteme(), ecransCaptureReels()};
};

TEST_F(EditeurX11, CopierMetLImageAnnoteeAuPressePapiers) {
  // The task is kept while the editor is open and awaited only after the editor has been closed.
  Tache<void> plein = service_.capturerPlein();
  EcranEditeur* editeur = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The cast gives null while another page is current, so polling continues until the editor
        // is there and loaded.
        editeur = qobject_cast<EcranEditeur*>(navigateur_->pageCourante());
        return editeur && editeur->charge();
      },
      LIMITE_MS));
  annotations::ListeAnnotations objets;
  objets.push_back(std::make_unique<annotations::Forme>(QRectF(100, 100, 300, 200), QStringLiteral("rectangle"),
                                                        0xFFD43A2F, 20));
  editeur->modele().ajouter(std::move(objets));
  QTest::mouseClick(editeur->boutonCopier(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !navigateur_->notificationAffichee().isEmpty(); }, LIMITE_MS));
  EXPECT_EQ(navigateur_->notificationAffichee(), "Copiée au presse-papiers.");
  EXPECT_FALSE(editeur->modele().modifie()) << "enregistrée avant la copie";

  const std::string png = outil({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
  const QImage lue = QImage::fromData(QByteArray::fromStdString(png));
  ASSERT_FALSE(lue.isNull());
  // The copy has the full screen's size, so the shape's coordinates can be used directly as pixel
  // positions.
  EXPECT_EQ(lue.size(), QSize(test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11));
  // The rectangle spans x 100 to 400 and y 100 to 300: (100, 200) is halfway down its left edge,
  // and (250, 200) is its centre, which must stay unfilled.
  EXPECT_EQ(QColor(lue.pixel(100, 200)), QColor(0xD4, 0x3A, 0x2F)) << "le rectangle dessiné est dans l'image copiée";
  EXPECT_NE(QColor(lue.pixel(250, 200)), QColor(0xD4, 0x3A, 0x2F));

  navigateur_->fermer(editeur);
  attendre(plein);
}

}  // namespace
}  // namespace quillax
