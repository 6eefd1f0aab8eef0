#include "erreurs.hpp"

namespace quillax {

QString texteErreur(std::exception_ptr echec) {
  try {
    std::rethrow_exception(echec);
  } catch (const ApiException& e) {
    return e.erreur;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

}  // namespace quillax
