/*
 * Exercises a stack of Qt screens and the tasks tied to it: pushing a screen returns a Tache that
 * ends once that screen leaves, carrying a typed answer or nothing. The usual sequence is to push
 * a screen, make it leave, check that the task is still pending, then call attendre to collect the
 * result. That middle check matters because an opener must resume from the event loop, not inside
 * the call that closed the screen. The TachesQt tests hold dialogs and background work to the same
 * rule.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QTest>
#include <QThread>
#include <stdexcept>

#include "navigation/navigateur.hpp"
#include "noyau/taches_qt.hpp"
#include "support/attente.hpp"

namespace quillax {
namespace {

using test::attendre;

TEST(Navigateur, PileEtNotifications) {
  auto* racine = new QLabel(QStringLiteral("racine"));
  Navigateur navigateur(racine);
  navigateur.resize(800, 600);
  EXPECT_EQ(navigateur.profondeur(), 1);
  navigateur.depiler();
  EXPECT_EQ(navigateur.pageCourante(), racine) << "la racine reste";

  QPointer<QLabel> editeur = new QLabel(QStringLiteral("éditeur"));
  Tache<void> fermeture = navigateur.empiler(editeur);
  EXPECT_EQ(navigateur.pageCourante(), editeur.data());
  EXPECT_EQ(Navigateur::de(editeur), &navigateur);
  EXPECT_FALSE(fermeture.terminee());
  navigateur.depiler();
  EXPECT_EQ(navigateur.pageCourante(), racine);
  EXPECT_FALSE(fermeture.terminee()) << "l'attente reprend depuis la boucle d'événements";
  EXPECT_NO_THROW(attendre(fermeture));
  // QPointer turns null when its widget is destroyed, so this waits up to a second for the popped
  // page to be deleted, which need not happen within depiler.
  EXPECT_TRUE(QTest::qWaitFor([&] { return editeur.isNull(); }, 1000));

  EXPECT_EQ(navigateur.notificationAffichee(), "");
  navigateur.informer(QStringLiteral("première"));
  // The second message takes the place of the first on display, and clearing afterwards must leave
  // nothing, so the first may not come back either.
  navigateur.informer(QStringLiteral("Capture supprimée."));
  EXPECT_EQ(navigateur.notificationAffichee(), "Capture supprimée.");
  navigateur.effacerNotifications();
  EXPECT_EQ(navigateur.notificationAffichee(), "");
  navigateur.informer(QStringLiteral("brève"), std::chrono::milliseconds(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigateur.notificationAffichee().isEmpty(); }, 2000));
}

TEST(Navigateur, HorsDUnePileLaCleSert) {
  // This label has no parent, so no stack can be found by walking up from it and the lookup has to
  // fall back on the navigator attached to navigateurCle.
  QLabel seul;
  auto* racine = new QLabel;
  {
    Navigateur navigateur(racine);
    navigateurCle().attacher(&navigateur);
    EXPECT_EQ(Navigateur::de(&seul), &navigateur);
  }
  EXPECT_EQ(navigateurCle().navigateur(), nullptr) << "rien d'attaché une fois la pile partie";
  EXPECT_EQ(Navigateur::de(&seul), nullptr);
}

// A screen that answers its opener from its own handler, as a selector does on a key press.
class EcranQuiRepond : public QLabel {
 public:
  void repondre(QRectF zone) {
    Navigateur::de(this)->fermer(this, zone);
    // This write touches the screen after fermer has returned, so it holds only if closing defers
    // the destruction of the screen.
    encoreDansLeGestionnaire = true;
  }
  bool encoreDansLeGestionnaire = false;
};

TEST(Navigateur, ReponsesTypees) {
  Navigateur navigateur(new QLabel);
  auto* ecran = new EcranQuiRepond;
  QRectF recue;
  bool gestionnaireFini = false;
  Tache<std::optional<QRectF>> reponse = navigateur.empiler<QRectF>(ecran);
  // The continuation reads the screen's flag, so the screen must still exist when the opener
  // resumes. It captures locals by reference, which is sound because attendre completes the task
  // before they go out of scope.
  reponse.alors([&] {
    recue = *reponse.resultat();
    gestionnaireFini = ecran->encoreDansLeGestionnaire;
  });
  ecran->repondre(QRectF(QPointF(1, 2), QPointF(30, 40)));
  EXPECT_FALSE(reponse.terminee());
  attendre(reponse);
  EXPECT_EQ(recue, QRectF(QPointF(1, 2), QPointF(30, 40)));
  EXPECT_TRUE(gestionnaireFini) << "l'ouvreur reprend après le gestionnaire de l'écran, pas dedans";
  EXPECT_EQ(navigateur.profondeur(), 1);

  // Each way of leaving without a usable QRectF must end the wait with nullopt. A QString answer
  // to an opener expecting a QRectF counts as no answer, and a screen deleted from outside must
  // also leave the stack.
  const struct {
    const char* cas;
    std::function<void(Navigateur&, QWidget*)> sortie;
  } sansReponse[] = {
      {"fermé sans réponse", [](Navigateur& n, QWidget* e) { n.fermer(e); }},
      {"réponse d'un autre type", [](Navigateur& n, QWidget* e) { n.fermer(e, QStringLiteral("texte")); }},
      {"dépilé", [](Navigateur& n, QWidget*) { n.depiler(); }},
      {"détruit autrement", [](Navigateur&, QWidget* e) { delete e; }},
  };
  for (const auto& c : sansReponse) {
    auto* autre = new QLabel;
    Tache<std::optional<QRectF>> attente = navigateur.empiler<QRectF>(autre);
    c.sortie(navigateur, autre);
    EXPECT_EQ(attendre(attente), std::nullopt) << c.cas;
    EXPECT_EQ(navigateur.profondeur(), 1) << c.cas;
  }
}

TEST(Navigateur, RemplacerGardeLOuvreurEnAttente) {
  Navigateur navigateur(new QLabel);
  QPointer<QLabel> premier = new QLabel(QStringLiteral("premier"));
  auto* second = new QLabel(QStringLiteral("second"));
  Tache<std::optional<int>> reponse = navigateur.empiler<int>(premier);
  // The wait belongs to the place in the stack, not to the widget: depth stays at 2, and the 7
  // given by the second screen completes the task obtained by pushing the first.
  navigateur.remplacer(premier, second);
  EXPECT_EQ(navigateur.pageCourante(), second);
  EXPECT_EQ(navigateur.profondeur(), 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return premier.isNull(); }, 1000)) << "l'ancien écran est détruit";
  EXPECT_FALSE(reponse.terminee()) << "sa destruction ne répond pas à l'ouvreur";
  navigateur.fermer(second, 7);
  EXPECT_EQ(attendre(reponse), 7);
}

TEST(Navigateur, PileDetruiteLibereLesAttentes) {
  auto* navigateur = new Navigateur(new QLabel);
  Tache<std::optional<int>> reponse = navigateur->empiler<int>(new QLabel);
  // The task outlives the navigator here, so destroying the stack has to complete pending waits
  // instead of leaving them hanging.
  delete navigateur;
  EXPECT_EQ(attendre(reponse), std::nullopt);
}

TEST(TachesQt, DialogueAttenduSansBoucleImbriquee) {
  const struct {
    const char* cas;
    std::function<void(QDialog*)> fin;
    int attendu;
  } cas[] = {
      {"accepté", [](QDialog* d) { d->accept(); }, QDialog::Accepted},
      {"refusé", [](QDialog* d) { d->reject(); }, QDialog::Rejected},
      {"code propre", [](QDialog* d) { d->done(42); }, 42},
      {"détruit", [](QDialog* d) { delete d; }, QDialog::Rejected},
  };
  for (const auto& c : cas) {
    QPointer<QDialog> dialogue = new QDialog;
    Tache<int> code = attendreDialogue(dialogue);
    // Reaching this line with the dialog still open shows that attendreDialogue did not run a
    // nested loop, which would have returned only after the dialog closed.
    EXPECT_TRUE(dialogue->isVisible()) << c.cas;
    EXPECT_FALSE(code.terminee()) << c.cas;
    c.fin(dialogue);
    EXPECT_EQ(attendre(code), c.attendu) << c.cas;
    // In the destroyed case the QPointer is already null and this delete does nothing; in the
    // other cases it frees the dialog.
    delete dialogue.data();
  }
}

TEST(TachesQt, TravailEnArrierePlanRepriseSurLeFilDeLInterface) {
  QThread* interface = QThread::currentThread();
  QThread* travailleur = nullptr;
  Tache<int> somme = enArrierePlan([&travailleur] {
    travailleur = QThread::currentThread();
    return 40 + 2;
  });
  QThread* reprise = nullptr;
  somme.alors([&] { reprise = QThread::currentThread(); });
  EXPECT_EQ(attendre(somme), 42);
  EXPECT_NE(travailleur, interface);
  EXPECT_EQ(reprise, interface);

  // The explicit return type is needed because a lambda that only throws would deduce void and not
  // give a Tache<int>.
  Tache<int> echec = enArrierePlan([]() -> int { throw std::runtime_error("PNG illisible"); });
  // The inner catch checks the message, then rethrows so that EXPECT_THROW can still check the
  // type.
  EXPECT_THROW(
      {
        try {
          attendre(echec);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "PNG illisible");
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
}  // namespace quillax
