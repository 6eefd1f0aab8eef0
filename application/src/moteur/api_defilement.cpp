// The engine client's calls of the scrolling capture.
#include <QImage>
#include <QRect>

#include "moteur/api.hpp"

namespace quillax {

namespace {

// A missing key and a value that is not a string both give a null string, so an optional text
// needs no test.
QString texte(const Json& objet, const char* nom) {
  const auto it = objet.find(nom);
  return it != objet.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json corpsSession(const QString& session) { return Json{{"session", session.toStdString()}}; }

const char* mode(bool manuel) { return manuel ? "manuel" : "automatique"; }

}  // namespace

AvancementDefilement AvancementDefilement::fromJson(const Json& objet) {
  AvancementDefilement a;
  a.session = texte(objet, "session");
  // Unlike texte, value() falls back only on a missing key: a value that cannot be converted
  // throws.
  a.hauteur = objet.value("hauteur", 0);
  a.prises = objet.value("prises", 0);
  a.fin = objet.value("fin", false);
  a.message = texte(objet, "message");
  return a;
}

Tache<AvancementDefilement> ApiQuillax::demarrerDefilement(QRect zone, bool manuel) {
  // Every pair starts with a string, so the list becomes a JSON object and not an array.
  const Json corps{{"gauche", zone.x()}, {"haut", zone.y()}, {"largeur", zone.width()}, {"hauteur", zone.height()},
                   {"mode", mode(manuel)}};
  co_return AvancementDefilement::fromJson(co_await _post(QStringLiteral("/api/defilement"), corps, limites_.capture));
}

Tache<AvancementDefilement> ApiQuillax::etapeDefilement(QString session, bool manuel) {
  Json corps = corpsSession(session);
  corps["mode"] = mode(manuel);
  co_return AvancementDefilement::fromJson(
      co_await _post(QStringLiteral("/api/defilement/etape"), corps, limites_.capture));
}

Tache<QImage> ApiQuillax::apercuDefilement(QString session, int largeur) {
  Json corps = corpsSession(session);
  corps["largeur"] = largeur;
  // Sent without _post, because a success carries a PNG, of which _decoder would make an empty
  // object.
  const Reponse reponse = co_await _envoyer(QStringLiteral("/api/defilement/apercu"), "POST", _entetes(true),
                                            limites_.capture, QByteArray::fromStdString(corps.dump()));
  // Called only to throw; its result is not used.
  if (!reponse.statut || *reponse.statut >= 400) _decoder(reponse);
  // Undecodable bytes give a null image and no exception, so callers must test isNull().
  co_return QImage::fromData(reponse.corps, "PNG");
}

Tache<FinDefilement> ApiQuillax::terminerDefilement(QString session) {
  const Json objet = co_await _post(QStringLiteral("/api/defilement/terminer"), corpsSession(session), limites_.capture);
  const auto capture = objet.find("capture");
  // A success without a capture is a failure, as there is nothing to hand over; a missing message
  // just stays empty.
  if (capture == objet.end() || !capture->is_object())
    throw ApiException(QStringLiteral("Réponse du backend illisible."), std::nullopt);
  co_return FinDefilement{Capture::fromJson(*capture), texte(objet, "message")};
}

Tache<void> ApiQuillax::annulerDefilement(QString session) {
  // The answer's content is dropped, but awaiting it lets a refusal or a network failure reach the
  // caller.
  co_await _post(QStringLiteral("/api/defilement/annuler"), corpsSession(session));
}

}  // namespace quillax
