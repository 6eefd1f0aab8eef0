#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillax {

enum class Systeme { macOS, windows, autre };

Systeme systemeCourant();

// An environment variable, or nothing when it is unset.
using LireEnv = std::function<std::optional<QString>(const char*)>;
std::optional<QString> variableEnvironnement(const char* nom);

// Where the engine keeps its data on `systeme`: QUILLAX_DONNEES when set and not empty,
// otherwise the engine's own folder for that system, so that both programs meet.
QString emplacementDonnees(Systeme systeme, const LireEnv& env, const QString& maison);

// The user's home folder: HOME (USERPROFILE on Windows), else the account's home where the
// system has one, else the empty text.
QString dossierMaison();

// The data folder of the running system; it is not created here.
QString dossierDonnees();

}  // namespace quillax
