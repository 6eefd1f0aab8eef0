/*
 * Checks how capture exceptions become HTTP answers: a refusal, a missing window and a general
 * failure each set a status and a JSON body, while other exceptions are thrown again for the
 * caller to handle.
 */
#include <gtest/gtest.h>

#include "base/erreurs.hpp"
#include "capture/erreurs.hpp"
#include "routes/capture.hpp"

namespace quillax::routes {
namespace {

TEST(ReponseErreurCapture, TroisSortesDEchecJamais500) {
  struct Cas {
    std::exception_ptr echec;
    int statut;
    const char* corps;
  };
  const Cas cas[] = {
      {std::make_exception_ptr(capture::CaptureRefusee("Refusé.")), 403, R"({"erreur":"Refusé.","autorisation":false})"},
      {std::make_exception_ptr(capture::CaptureIntrouvable("Partie.")), 404, R"({"erreur":"Partie."})"},
      {std::make_exception_ptr(capture::ErreurCapture("Raté.")), 409, R"({"erreur":"Raté."})"},
  };
  for (const auto& c : cas) {
    httplib::Response reponse;
    _reponse_erreur_capture(c.echec, reponse);
    EXPECT_EQ(reponse.status, c.statut);
    EXPECT_EQ(reponse.body, c.corps);
  }
}

TEST(ReponseErreurCapture, LesAutresEchecsRemontent) {
  httplib::Response reponse;
  EXPECT_THROW(_reponse_erreur_capture(std::make_exception_ptr(std::runtime_error("x")), reponse),
               std::runtime_error);
  // ErreurHttp also passes through, although it holds a 404 of its own: only capture errors are
  // translated here.
  EXPECT_THROW(_reponse_erreur_capture(std::make_exception_ptr(ErreurHttp(404, "Identifiant")), reponse), ErreurHttp);
}

}  // namespace
}  // namespace quillax::routes
