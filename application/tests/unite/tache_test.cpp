/*
 * Covers the coroutine task type and the French text made from a failure. A promise is settled by
 * hand, so the tests decide when a waiting coroutine resumes and can look at its state just before
 * and just after, without an event loop. Failures follow the same path as values, and those that
 * nobody awaits go to a process-wide handler that one test replaces with its own.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

#include "moteur/api.hpp"
#include "noyau/tache.hpp"

namespace quillax {
namespace {

// The task is taken by value so that the coroutine's frame holds its own copy; a reference to the
// caller's temporary would dangle once the coroutine suspends.
Tache<int> doubler(Tache<int> source) { co_return 2 * co_await source; }

Tache<int> echouer(Tache<int> source) {
  co_await source;
  throw std::runtime_error("raté");
}

// Swaps the handler of unawaited failures for the test's own, and puts the previous back.
class Echecs {
 public:
  // The list is declared before the saved handler, so it already exists when the new handler is
  // installed. That handler captures this object's address, so the object must stay where it is
  // until the destructor puts the previous one back.
  Echecs() : precedent_(definirGestionnaireEchecs([this](std::exception_ptr e) { recus.push_back(texteErreur(e)); })) {}
  ~Echecs() { definirGestionnaireEchecs(precedent_); }
  std::vector<QString> recus;

 private:
  GestionnaireEchecs precedent_;
};

TEST(Tache, AttendUnePromesseTenuePlusTard) {
  Promesse<int> source;
  Tache<int> resultat = doubler(source.tache());
  EXPECT_FALSE(resultat.terminee());
  source.tenir(21);
  // The waiting coroutine runs to its end inside tenir(), so the result, 2 * 21, is ready as soon
  // as the call returns.
  ASSERT_TRUE(resultat.terminee());
  EXPECT_EQ(resultat.resultat(), 42);
}

TEST(Tache, PlusieursAttentesRecoiventLaMemeValeur) {
  Promesse<int> source;
  std::vector<Tache<int>> attentes{doubler(source.tache()), doubler(source.tache()), doubler(source.tache())};
  source.tenir(5);
  for (const auto& t : attentes) EXPECT_EQ(t.resultat(), 10);
}

TEST(Tache, LEchecParvientAChaqueAttente) {
  Promesse<int> source;
  Tache<int> a = doubler(source.tache());
  Tache<int> b = doubler(source.tache());
  source.rompre(std::make_exception_ptr(ApiException("Capture introuvable.", 404)));
  // The list holds copies of the tasks: a copy gives access to the same outcome, with the
  // exception's type, text and status intact.
  for (const auto& t : {a, b}) {
    try {
      t.resultat();
      ADD_FAILURE() << "un échec était attendu";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.erreur, "Capture introuvable.");
      EXPECT_EQ(e.statut, 404);
    }
  }
}

TEST(Tache, SeulPremierReglementCompte) {
  Promesse<int> source;
  source.tenir(1);
  // Settling again is silently ignored, whether with a value or a failure: 1 stays the result.
  source.tenir(2);
  source.rompre(std::make_exception_ptr(std::runtime_error("tard")));
  EXPECT_TRUE(source.reglee());
  EXPECT_EQ(source.tache().resultat(), 1);
}

TEST(Tache, AlorsSurTacheFinieSExecuteAussitot) {
  Promesse<void> source;
  int appels = 0;
  source.tache().alors([&] { ++appels; });
  EXPECT_EQ(appels, 0);
  source.tenir();
  EXPECT_EQ(appels, 1);
  // The promise is already kept, so this callback runs during the call itself, whereas the first
  // one had to wait for tenir().
  source.tache().alors([&] { ++appels; });
  EXPECT_EQ(appels, 2);
}

TEST(Tache, EchecSansAttenteSignaleUneFois) {
  Echecs echecs;
  {
    Promesse<int> source;
    // The returned task is dropped at once, so nobody can read its failure and the handler must
    // receive it, exactly once.
    echouer(source.tache());
    source.tenir(1);
  }
  ASSERT_EQ(echecs.recus.size(), 1u);
  EXPECT_EQ(echecs.recus[0], "raté");

  Promesse<int> autre;
  // This one is kept and its failure read through resultat(), so the count must not move.
  Tache<int> observee = echouer(autre.tache());
  autre.tenir(1);
  EXPECT_THROW(observee.resultat(), std::runtime_error);
  EXPECT_EQ(echecs.recus.size(), 1u);
}

TEST(TexteErreur, SelonLaSorteDEchec) {
  EXPECT_EQ(texteErreur(std::make_exception_ptr(ApiException("Accès refusé par le backend (jeton).", 401))),
            "Accès refusé par le backend (jeton).");
  const QString refus = descriptionReseau(QNetworkReply::ConnectionRefusedError);
  // The technical detail given as second argument must not reach the text shown.
  EXPECT_EQ(texteErreur(std::make_exception_ptr(ErreurReseau(refus, "/api/reglages: Connection refused"))), refus);
  // Anything can be thrown, even an int that carries no message, so there is a fixed text for that
  // case.
  EXPECT_EQ(texteErreur(std::make_exception_ptr(42)), "erreur inconnue");
}

// Every code the network layer can give reads as French: none keeps the toolkit's English.
TEST(TexteErreur, ChaqueEchecReseauEnFrancais) {
  const QMetaEnum codes = QMetaEnum::fromType<QNetworkReply::NetworkError>();
  // Whole words are matched, so French neighbours such as "erreur" or "opération" don't trigger
  // it.
  const QRegularExpression anglais(QStringLiteral(R"(\b(error|connection|host|operation|socket|timed|unknown|refused|network)\b)"),
                                   QRegularExpression::CaseInsensitiveOption);
  // The codes are listed from the toolkit's own enumeration, so one added by a newer Qt is tested
  // without touching this loop. NoError is skipped because it describes no failure.
  for (int i = 0; i < codes.keyCount(); ++i) {
    const auto code = static_cast<QNetworkReply::NetworkError>(codes.value(i));
    if (code == QNetworkReply::NoError) continue;
    const QString texte = descriptionReseau(code);
    EXPECT_TRUE(texte.endsWith('.')) << codes.key(i) << ": " << texte.toStdString();
    EXPECT_FALSE(texte.contains(anglais)) << codes.key(i) << ": " << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("moteur de capture")) || texte.contains(QStringLiteral("réseau")))
        << codes.key(i) << ": " << texte.toStdString();
  }
}

}  // namespace
}  // namespace quillax
