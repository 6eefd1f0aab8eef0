/*
 * Carries the application's calls to its local engine over HTTP, as awaitable tasks. A call builds
 * a path and a body, then goes through _envoyer, which refuses at once while a reason of
 * unavailability is set, and _echanger, which does the network work. A network failure still
 * fulfils the task with a Reponse, whose statut is then absent; _decoder or the caller turns it
 * into an exception. The health check and the token probe use _echanger directly, so they work
 * while other calls are refused. Thumbnails add a cache and a table of requests on their way,
 * which must be forgotten together.
 */
#include "moteur/api.hpp"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "moteur/copie_fenetre.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

namespace {

using namespace std::chrono_literals;

// Bounds the two probes, sante and portEcoute, whatever limits the client was built with.
constexpr auto LIMITE_SANTE = 900ms;

// Rounds up to whole seconds, so that a limit of 900 ms reads as 1 s rather than 0 s.
QString texteDelaiDepasse(std::chrono::milliseconds limite) {
  return QStringLiteral(
             "Le moteur de capture n'a pas répondu en %1 s. Réessayez; si cela se répète, copiez le diagnostic "
             "puis relancez Quillax.")
      .arg(std::chrono::ceil<std::chrono::seconds>(limite).count());
}

// A string loses its JSON quotes; any other value keeps its JSON spelling, so 5 gives "5" and true
// gives "true".
QString texteDe(const Json& valeur) {
  if (valeur.is_string()) return QString::fromStdString(valeur.get<std::string>());
  return QString::fromStdString(valeur.dump());
}

// The body as an object; anything else, unreadable included, is an empty one.
Json objetDe(const QByteArray& corps) {
  try {
    Json lu = Json::parse(corps.constBegin(), corps.constEnd());
    if (lu.is_object()) return lu;
  } catch (const Json::exception&) {
  }
  return Json::object();
}

// The bytes are copied with their length, since texte dies on return.
QByteArray versOctets(const Json& valeur) {
  const std::string texte = valeur.dump();
  return QByteArray(texte.data(), static_cast<qsizetype>(texte.size()));
}

// Absent means that the answer holds no boolean, which callers can thus tell from a plain false.
std::optional<bool> booleenEcran(const Json& objet) {
  auto it = objet.find("ecran");
  if (it == objet.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// application/x-www-form-urlencoded: a blank becomes "+", anything but the unreserved
// characters is percent-encoded in UTF-8.
QString encoderFormulaire(const QString& texte) {
  // The blank is exempted from the encoding so that replace can still find it. A typed plus is
  // already %2B by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
  return QString::fromLatin1(texte.toUtf8().toPercentEncoding(" ", "").replace(' ', '+'));
}

// A file name goes into a quoted header parameter: quotes and line breaks must not end it.
QString nomDansEntete(const QString& nom) {
  QString sur = nom;
  sur.replace('"', QLatin1String("%22")).replace('\r', QLatin1String("%0D")).replace('\n', QLatin1String("%0A"));
  return sur;
}

}  // namespace

ApiQuillax::ApiQuillax(QString adresse, LimitesApi limites, QObject* parent)
    : QObject(parent), adresse_(std::move(adresse)), limites_(limites) {
  // The engine is local: no proxy may see its token.
  reseau_.setProxy(QNetworkProxy::NoProxy);
}

// An empty token does not count as cached: the file is read again at each call until it holds one.
// `forcer` reads it even when a token is kept, for the case where the file has changed.
QString ApiQuillax::lireJeton(bool forcer) {
  if (_jeton && !_jeton->isEmpty() && !forcer) return *_jeton;
  QFile fichier(dossierDonnees() + "/jeton.txt");
  // Trimmed because a line break at the end of the file would otherwise go into the header value.
  _jeton = fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()).trimmed() : QString();
  return *_jeton;
}

Entetes ApiQuillax::_entetes(bool json) {
  QByteArray jeton = lireJeton().toUtf8();
  // A null value would drop the header; an empty token is still sent.
  if (jeton.isNull()) jeton = QByteArray("");
  Entetes entetes{{"X-Quillax-Jeton", jeton}};
  if (json) entetes.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return entetes;
}

void ApiQuillax::_verifierDisponible() const {
  if (indisponible_) throw ApiException(*indisponible_, std::nullopt);
}

// Not a coroutine: a refusal is put in the returned task, so the caller meets it at co_await like
// any other failure. It owns `parties` from the call on, whichever way it ends.
Tache<ApiQuillax::Reponse> ApiQuillax::_envoyer(const QString& chemin, const QByteArray& verbe,
                                               const Entetes& entetes, std::chrono::milliseconds limite,
                                               QByteArray corps, QHttpMultiPart* parties) {
  if (indisponible_) {
    // No reply will take the multipart body over, so it is freed here, along with the file
    // importerFichier made its child.
    delete parties;
    Promesse<Reponse> refus;
    refus.rompre(std::make_exception_ptr(ApiException(*indisponible_, std::nullopt)));
    return refus.tache();
  }
  return _echanger(chemin, verbe, entetes, limite, std::move(corps), parties);
}

// The returned task is fulfilled by the finished handler alone, whether an answer came, the
// network failed or the limit cut the exchange. The references are used before it returns, so
// callers may pass temporaries.
Tache<ApiQuillax::Reponse> ApiQuillax::_echanger(const QString& chemin, const QByteArray& verbe,
                                                const Entetes& entetes, std::chrono::milliseconds limite,
                                                QByteArray corps, QHttpMultiPart* parties) {
  QNetworkRequest requete(QUrl(adresse_ + chemin));
  for (const auto& [nom, valeur] : entetes) requete.setRawHeader(nom, valeur);
  // A reused connection closed by the engine makes Qt send the request again: a crop or a
  // capture would then act twice.
  requete.setRawHeader("Connection", "close");
  // A redirect is not followed, so the token header is not sent on to another address; the 3xx
  // status comes back as the answer.
  requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  QNetworkReply* reponse = parties ? reseau_.sendCustomRequest(requete, verbe, parties)
                                   : reseau_.sendCustomRequest(requete, verbe, corps);
  // Qt reads the multipart body while it uploads, so it must live as long as the reply; as its
  // child, it is deleted with it.
  if (parties) parties->setParent(reponse);
  // Counted only once sent: a call refused by _envoyer does not get here. The finished handler
  // takes it off again, after a cut too.
  ++echangesEnCours_;
  // Shared by the timer and the finished handler, to tell a cut made by the limit from another
  // network error.
  auto coupee = std::make_shared<bool>(false);
  // The reply is the timer's context, so the timer does nothing once the reply has been deleted.
  QTimer::singleShot(limite, reponse, [reponse, coupee] {
    *coupee = true;
    // Aborting makes the reply finish, so the flag has to be raised before it for the handler to
    // read.
    reponse->abort();
  });

  Promesse<Reponse> promesse;
  connect(reponse, &QNetworkReply::finished, reponse, [this, reponse, promesse, coupee, limite]() mutable {
    --echangesEnCours_;
    Reponse lue;
    const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Cut after its head, an answer is still no answer: its body may be half there.
    if (statut.isValid() && !*coupee) lue.statut = statut.toInt();
    // An aborted reply is closed, and reading a closed device would only bring a warning from Qt.
    if (reponse->isOpen()) lue.corps = reponse->readAll();
    lue.erreurReseau = *coupee ? texteDelaiDepasse(limite) : descriptionReseau(reponse->error());
    lue.detail = reponse->url().path() + QStringLiteral(": ") +
                 (*coupee ? QStringLiteral("délai de %1 ms dépassé").arg(limite.count()) : reponse->errorString());
    // The reply is still emitting the signal handled here, so its deletion is left to the event
    // loop; `lue` already holds what was needed from it.
    reponse->deleteLater();
    promesse.tenir(std::move(lue));
  });
  return promesse.tache();
}

// Turns an answer into its JSON object or an exception. A success whose body is not an object
// gives an empty one, so callers must check the keys they need.
Json ApiQuillax::_decoder(const Reponse& reponse) {
  if (!reponse.statut) throw ErreurReseau(reponse.erreurReseau, reponse.detail);
  const Json objet = objetDe(reponse.corps);
  const int statut = *reponse.statut;
  if (statut == 401) {
    // The refused call is not sent again, but the next one will carry the token just read from the
    // file.
    lireJeton(true);
    throw ApiException(QStringLiteral("Accès refusé par le backend (jeton)."), 401);
  }
  if (statut < 400) return objet;
  // The engine's own words are preferred; without them a 503 reads "Erreur 503".
  auto erreur = objet.find("erreur");
  throw ApiException(erreur != objet.end() && !erreur->is_null() ? texteDe(*erreur)
                                                                  : QStringLiteral("Erreur %1").arg(statut),
                     statut);
}

// The path is taken by value here and in the other coroutines: once suspended, they may outlive
// the caller's string.
Tache<Json> ApiQuillax::_get(QString chemin) {
  const Reponse reponse = co_await _envoyer(chemin, "GET", _entetes(), limites_.ordinaire);
  co_return _decoder(reponse);
}

Tache<Json> ApiQuillax::_post(QString chemin, Json corps, std::optional<std::chrono::milliseconds> limite) {
  const Reponse reponse =
      co_await _envoyer(chemin, "POST", _entetes(true), limite.value_or(limites_.ordinaire), versOctets(corps));
  co_return _decoder(reponse);
}

Tache<Json> ApiQuillax::_put(Reglages reglages) {
  Json corps = Json::object();
  // Values leave as JSON strings even when they look like numbers: "3" is sent as "3", not as 3.
  for (auto it = reglages.cbegin(); it != reglages.cend(); ++it) corps[it.key().toStdString()] = it.value().toStdString();
  const Reponse reponse =
      co_await _envoyer(QStringLiteral("/api/reglages"), "PUT", _entetes(true), limites_.ordinaire, versOctets(corps));
  co_return _decoder(reponse);
}

// For answers whose body is not JSON on success. Only a missing answer throws, so callers may
// dereference statut, but they must test for 400 and above themselves.
Tache<ApiQuillax::Reponse> ApiQuillax::_telecharger(QString chemin) {
  const Reponse reponse = co_await _envoyer(chemin, "GET", _entetes(), limites_.ordinaire);
  if (!reponse.statut) throw ErreurReseau(reponse.erreurReseau, reponse.detail);
  co_return reponse;
}

Tache<std::optional<Json>> ApiQuillax::sante() {
  // No header is passed, so this call goes out without the token.
  const Reponse reponse = co_await _echanger(QStringLiteral("/api/sante"), "GET", {}, LIMITE_SANTE, {}, nullptr);
  // An absent status also differs from 200, so this covers a failed or cut exchange too.
  if (reponse.statut != 200) co_return std::nullopt;
  try {
    // Parsed here rather than by objetDe, which would turn an unreadable body into an empty object
    // and pass it off as a healthy answer.
    Json objet = Json::parse(reponse.corps.constBegin(), reponse.corps.constEnd());
    if (objet.is_object()) co_return objet;
  } catch (const Json::exception&) {
  }
  co_return std::nullopt;
}

Tache<bool> ApiQuillax::jetonRefuse() {
  // The file may have changed since the token was cached. Any authenticated route does: this
  // one reads one row and changes nothing.
  lireJeton(true);
  const Reponse reponse =
      co_await _echanger(QStringLiteral("/api/captures/derniere"), "GET", _entetes(), limites_.ordinaire, {}, nullptr);
  // No answer compares unequal to 401 and gives false, and so does the 404 that derniere reads as
  // an empty library.
  co_return reponse.statut == 401;
}

Tache<bool> ApiQuillax::portEcoute() {
  const QUrl url(adresse_);
  auto* prise = new QTcpSocket(this);
  prise->setProxy(QNetworkProxy::NoProxy);
  Promesse<bool> promesse;
  // Run by whichever comes first: the connection, an error or the limit. The socket is the context
  // of all three, so deleting it also drops those still pending.
  auto conclure = [prise, promesse](bool ecoute) mutable {
    promesse.tenir(ecoute);
    prise->abort();
    prise->deleteLater();
  };
  connect(prise, &QTcpSocket::connected, prise, [conclure]() mutable { conclure(true); });
  connect(prise, &QTcpSocket::errorOccurred, prise, [conclure]() mutable { conclure(false); });
  QTimer::singleShot(LIMITE_SANTE, prise, [conclure]() mutable { conclure(false); });
  // The address must spell out its port: port() gives -1 without one, which the cast would turn
  // into 65535.
  prise->connectToHost(url.host(), static_cast<quint16>(url.port()));
  return promesse.tache();
}

Tache<std::optional<bool>> ApiQuillax::autorisationEcran() {
  co_return booleenEcran(co_await _get(QStringLiteral("/api/autorisations")));
}

Tache<std::optional<bool>> ApiQuillax::demanderAutorisationEcran() {
  co_return booleenEcran(co_await _post(QStringLiteral("/api/autorisations/demander")));
}

Tache<bool> ApiQuillax::oublierRefusCapture() {
  const Json reponse = co_await _post(QStringLiteral("/api/autorisations/oublier-refus"));
  auto it = reponse.find("oublie");
  // A missing key or a value that is not a boolean counts as nothing forgotten.
  co_return it != reponse.end() && it->is_boolean() && it->get<bool>();
}

Tache<InfosEcrans> ApiQuillax::infosEcrans() { co_return InfosEcrans::fromJson(co_await _get(QStringLiteral("/api/ecrans"))); }

Tache<std::vector<Ecran>> ApiQuillax::ecrans() { co_return (co_await infosEcrans()).ecrans; }

Tache<std::vector<Fenetre>> ApiQuillax::fenetres() {
  const Json objet = co_await _get(QStringLiteral("/api/fenetres"));
  std::vector<Fenetre> fenetres;
  for (const Json& element : tableauRequis(objet, "fenetres")) fenetres.push_back(Fenetre::fromJson(element));
  co_return fenetres;
}

Tache<QByteArray> ApiQuillax::apercuFenetre(std::int64_t id) {
  const Reponse reponse = co_await _telecharger(QStringLiteral("/api/fenetres/%1/apercu").arg(id));
  const int statut = *reponse.statut;
  // The image bytes are returned as received, not decoded; from 400 on, the body is read as a JSON
  // error instead.
  if (statut < 400) co_return reponse.corps;
  // Stays the message when the body is not a JSON object, or has no "erreur" or a null one.
  QString message = QStringLiteral("Aperçu indisponible (%1).").arg(statut);
  try {
    const Json objet = Json::parse(reponse.corps.constBegin(), reponse.corps.constEnd());
    if (objet.is_object())
      if (auto erreur = objet.find("erreur"); erreur != objet.end() && !erreur->is_null()) message = texteDe(*erreur);
  } catch (const Json::exception&) {
  }
  throw ApiException(message, statut);
}

namespace {

// Flattens every value to text, whatever its JSON type: true becomes "true" and null becomes
// "null".
Reglages versReglages(const Json& objet) {
  Reglages reglages;
  for (const auto& [cle, valeur] : objet.items()) reglages.insert(QString::fromStdString(cle), texteDe(valeur));
  return reglages;
}

}  // namespace

Tache<Reglages> ApiQuillax::lireReglages() { co_return versReglages(co_await _get(QStringLiteral("/api/reglages"))); }

// Returns the settings as the engine answers them, not those that were passed in.
Tache<Reglages> ApiQuillax::ecrireReglages(Reglages reglages) {
  co_return versReglages(co_await _put(std::move(reglages)));
}

Tache<Capture> ApiQuillax::capturer(QString mode, int delai, OptionsCapture options) {
  Json corps = Json::object();
  corps["mode"] = mode.toStdString();
  corps["ecran"] = options.ecran;
  // The body names either the desktop's own choice or a window id, not both.
  if (options.fenetre == ID_FENETRE_CHOISIE_DANS_LE_BUREAU)
    corps["bureau"] = true;
  else
    corps["fenetre"] = options.fenetre;
  corps["delai"] = delai;
  corps["ephemere"] = options.ephemere;
  if (options.pixelsPartages) corps["pixels"] = "partages";
  // The delay is added to the limit, as the engine answers only after it: with the default 150 s,
  // a delay of 5 gives 155 s. A negative delay must not shorten the wait, so -1 leaves 150 s.
  const auto limite = limites_.capture + std::chrono::seconds(std::max(delai, 0));
  co_return Capture::fromJson(co_await _post(QStringLiteral("/api/captures"), std::move(corps), limite));
}

Tache<Capture> ApiQuillax::importerFichier(QString fichier) {
  auto* parties = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // A child of the multipart body, so that one deletion frees both.
  auto* source = new QFile(fichier, parties);
  if (!source->open(QIODevice::ReadOnly)) {
    // Copied before the deletion below, which destroys `source` as well.
    const std::string erreur = source->errorString().toStdString();
    delete parties;
    throw std::runtime_error(erreur);
  }
  QHttpPart partie;
  partie.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"fichier\"; filename=\"%1\"")
                       .arg(nomDansEntete(QFileInfo(fichier).fileName())));
  partie.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  // The part only refers to the file, which is read during the upload: it must stay open until the
  // reply is done.
  partie.setBodyDevice(source);
  parties->append(partie);
  // The JSON content type is left out: Qt supplies the multipart one, with its boundary, when the
  // request has none.
  const Reponse reponse =
      co_await _envoyer(QStringLiteral("/api/captures/importer"), "POST", _entetes(), limites_.ordinaire, {}, parties);
  co_return Capture::fromJson(_decoder(reponse));
}

Tache<std::vector<Capture>> ApiQuillax::lister(int limite, QString q) {
  QString chemin = QStringLiteral("/api/captures?limite=") + encoderFormulaire(QString::number(limite));
  // Encoded because a typed "&" would otherwise start another parameter: "a&b" gives q=a%26b.
  if (!q.isEmpty()) chemin += QStringLiteral("&q=") + encoderFormulaire(q);
  const Reponse reponse = co_await _envoyer(chemin, "GET", _entetes(), limites_.ordinaire);
  // A failure is told by _decoder; a listing of hundreds of records is read on a worker, so
  // that a search does not stall the interface while it is parsed.
  if (!reponse.statut || *reponse.statut >= 400) _decoder(reponse);
  // The worker gets its own handle on the body and touches nothing of this object.
  const Tache<std::vector<Capture>> lecture = enArrierePlan([corps = reponse.corps] {
    const Json objet = objetDe(corps);
    std::vector<Capture> captures;
    for (const Json& element : tableauRequis(objet, "captures")) captures.push_back(Capture::fromJson(element));
    return captures;
  });
  co_return co_await lecture;
}

Tache<std::optional<Capture>> ApiQuillax::derniere() {
  Json objet;
  try {
    objet = co_await _get(QStringLiteral("/api/captures/derniere"));
  } catch (const ApiException& e) {
    // The engine answers 404 when it has no capture; any other failure goes on to the caller.
    if (e.statut != 404) throw;
    // _get yields an object, so null can only come from here and marks the absence tested below.
    objet = nullptr;
  }
  if (objet.is_null()) co_return std::nullopt;
  co_return Capture::fromJson(objet);
}

Tache<QByteArray> ApiQuillax::imageBytes(std::int64_t id, bool brute) {
  QString chemin = QStringLiteral("/api/captures/%1/image").arg(id);
  if (brute) chemin += QStringLiteral("?version=brute");
  const Reponse reponse = co_await _telecharger(chemin);
  if (*reponse.statut >= 400) {
    // A failure the engine explains (a file gone, unreadable) says what to do; other answers
    // keep the short form.
    const Json objet = objetDe(reponse.corps);
    const auto erreur = objet.find("erreur");
    // Neither exception here carries a status, unlike those of _decoder: the code shows in the
    // short text only, and a caller cannot test it.
    if (*reponse.statut == 500 && erreur != objet.end() && erreur->is_string())
      throw ApiException(texteDe(*erreur), std::nullopt);
    throw ApiException(QStringLiteral("Image indisponible (%1).").arg(*reponse.statut), std::nullopt);
  }
  co_return reponse.corps;
}

Tache<Capture> ApiQuillax::epingler(std::int64_t id) {
  co_return Capture::fromJson(co_await _post(QStringLiteral("/api/captures/%1/epingler").arg(id)));
}

Tache<void> ApiQuillax::supprimer(std::int64_t id) {
  const Reponse reponse =
      co_await _envoyer(QStringLiteral("/api/captures/%1").arg(id), "DELETE", _entetes(), limites_.ordinaire);
  // Throws when the engine refuses, so the thumbnail is forgotten only after a deletion that
  // succeeded.
  _decoder(reponse);
  oublierVignette(id);
}

Tache<Capture> ApiQuillax::recadrer(std::int64_t id, int x, int y, int largeur, int hauteur) {
  Json corps = Json::object();
  corps["x"] = x;
  corps["y"] = y;
  corps["largeur"] = largeur;
  corps["hauteur"] = hauteur;
  co_return Capture::fromJson(co_await _post(QStringLiteral("/api/captures/%1/recadrer").arg(id), std::move(corps)));
}

Tache<Capture> ApiQuillax::annoter(std::int64_t id, QByteArray png, Json annotations) {
  // Tested before the worker starts, so that no picture is encoded for nothing. _envoyer tests
  // again, as the reason may be set during the encoding.
  _verifierDisponible();
  // The body carries the whole picture in Base64, megabytes copied and scanned several times:
  // it is built on a worker so that the editor keeps painting during a save.
  const Tache<QByteArray> fabrication = enArrierePlan([png = std::move(png), annotations = std::move(annotations)] {
    Json corps = Json::object();
    // Base64 makes four characters of three bytes: a 6 MB picture becomes 8 MB of text.
    corps["image"] = png.toBase64().toStdString();
    corps["annotations"] = annotations;
    return versOctets(corps);
  });
  const QByteArray corps = co_await fabrication;
  const Reponse reponse = co_await _envoyer(QStringLiteral("/api/captures/%1/annoter").arg(id), "POST",
                                            _entetes(true), limites_.ordinaire, corps);
  co_return Capture::fromJson(_decoder(reponse));
}

Tache<QString> ApiQuillax::exporter(std::int64_t id, std::optional<QString> format, std::optional<QString> chemin) {
  Json corps = Json::object();
  // An option that is absent, or an empty path, is left out of the body rather than sent as null
  // or "".
  if (format) corps["format"] = format->toStdString();
  if (chemin && !chemin->isEmpty()) corps["chemin"] = chemin->toStdString();
  const Json objet = co_await _post(QStringLiteral("/api/captures/%1/exporter").arg(id), std::move(corps));
  auto resultat = texteOuAbsent(objet, "chemin");
  // The path is the whole result, so an answer without it is a failure even with a success status.
  if (!resultat) throw ErreurType("« chemin » manque");
  co_return *resultat;
}

// The engine is asked first; the application's window takes over only when the engine says it has
// no clipboard.
Tache<void> ApiQuillax::copierPressePapiers(std::int64_t id) {
  const Reponse reponse = co_await _envoyer(QStringLiteral("/api/captures/%1/presse-papiers").arg(id), "POST",
                                            _entetes(true), limites_.ordinaire, versOctets(Json::object()));
  const Json objet = objetDe(reponse.corps);
  const auto indisponible = objet.find("presse_papiers_indisponible");
  // The flag has to be read before _decoder, which would turn the 500 into an exception. Without
  // the flag set to true, _decoder settles the call: it returns on success and throws otherwise.
  if (reponse.statut != 500 || indisponible == objet.end() || *indisponible != true) {
    _decoder(reponse);
    co_return;
  }
  if (!copierParLaFenetre(co_await imageBytes(id))) throw CopieSansFenetre();
}

Tache<Json> ApiQuillax::ocr(std::int64_t id) {
  return _post(QStringLiteral("/api/captures/%1/ocr").arg(id), Json::object(), limites_.reconnaissance);
}

// Uses the same route as ocr; the two requests differ by the rectangle in the body.
Tache<ResultatOcr> ApiQuillax::ocrZone(std::int64_t id, QRect zone) {
  Json corps = Json::object();
  corps["x"] = zone.x();
  corps["y"] = zone.y();
  corps["largeur"] = zone.width();
  corps["hauteur"] = zone.height();
  co_return ResultatOcr::fromJson(
      co_await _post(QStringLiteral("/api/captures/%1/ocr").arg(id), std::move(corps), limites_.reconnaissance));
}

Tache<Json> ApiQuillax::analyser(std::int64_t id, QString question) {
  Json corps = Json::object();
  corps["question"] = question.toStdString();
  return _post(QStringLiteral("/api/captures/%1/analyse").arg(id), std::move(corps), limites_.analyse);
}

Tache<Json> ApiQuillax::cirrano(std::int64_t id) {
  return _post(QStringLiteral("/api/captures/%1/cirrano").arg(id), Json::object(), limites_.televersement);
}

QString ApiQuillax::urlVignette(std::int64_t id) const {
  return adresse_ + QStringLiteral("/api/captures/%1/vignette").arg(id);
}

// Looks in the cache, then among the requests on their way, and only then sends one. Nothing is
// awaited between the lookup and the insertion, so calls made in turn on this thread cannot both
// miss it.
Tache<QImage> ApiQuillax::vignette(std::int64_t id) {
  if (auto image = vignettes_.trouver(id)) co_return *image;
  if (auto enVol = vignettesEnVol_.constFind(id); enVol != vignettesEnVol_.constEnd()) {
    // Copied out of the table, since the entry may be removed during the wait and leave the
    // iterator dangling.
    const Tache<QImage> partagee = enVol->tache;
    co_return co_await partagee;
  }
  // Tells apart two requests for one id: if the first is forgotten and a second sent, the first
  // finds number 2 in the table when it ends, and leaves both the entry and the cache alone.
  const quint64 numero = ++numeroVignette_;
  const Tache<QImage> chargement = _chargerVignette(id);
  vignettesEnVol_.insert(id, {numero, chargement});
  // Only the request still on its way is kept: one forgotten meanwhile may show an image
  // that has changed since.
  auto encoreAttendue = [this, id, numero] {
    const auto enVol = vignettesEnVol_.constFind(id);
    if (enVol == vignettesEnVol_.constEnd() || enVol->numero != numero) return false;
    vignettesEnVol_.remove(id);
    return true;
  };
  QImage image;
  try {
    image = co_await chargement;
  } catch (...) {
    // Called for the removal alone: a failed request left in the table would hand its failure to
    // every later caller.
    encoreAttendue();
    throw;
  }
  // A caller whose request was forgotten still gets its image; it is just not kept.
  if (encoreAttendue()) vignettes_.ranger(id, image);
  co_return image;
}

Tache<QImage> ApiQuillax::_chargerVignette(std::int64_t id) {
  const QString url = urlVignette(id);
  // _telecharger adds the address itself, so it is cut off again: for id 7,
  // "/api/captures/7/vignette" remains.
  const Reponse reponse = co_await _telecharger(url.mid(adresse_.size()));
  if (*reponse.statut >= 400)
    throw ApiException(QStringLiteral("Image indisponible (%1).").arg(*reponse.statut), *reponse.statut);
  const Tache<QImage> decodage = enArrierePlan([corps = reponse.corps] { return QImage::fromData(corps); });
  const QImage image = co_await decodage;
  // Qt gives a null image for bytes it cannot decode; throwing keeps it out of the cache.
  if (image.isNull()) throw std::runtime_error("Vignette illisible.");
  co_return image;
}

// Dropping the entry does not cancel the request: callers already waiting get its image, but
// vignette no longer finds the entry and does not store it.
void ApiQuillax::oublierVignette(std::int64_t id) {
  vignettes_.oublier(id);
  vignettesEnVol_.remove(id);
}

ApiQuillax& api() {
  // Never destroyed: requests may still be in flight when the application ends.
  static auto* instance = new ApiQuillax();
  return *instance;
}

}  // namespace quillax
