/*
 * Keeps one secret as a generic credential of the Windows Credential Manager, under a target name
 * that reading, writing and deleting share. A missing entry is a normal result for lire and
 * effacer; other failures throw CoffreIndisponible with the system's error code.
 */
#include "plateformes/windows/coffre_identifiants.hpp"

#include <windows.h>
// After <windows.h>, which it needs.
#include <wincred.h>

namespace quillax::coffre {

namespace {

constexpr const wchar_t* CIBLE = L"Quillax/cirrano_jeton";
constexpr const wchar_t* COMPTE = L"cirrano_jeton";

[[noreturn]] void echouer(DWORD code) {
  throw CoffreIndisponible("Gestionnaire d'identifiants indisponible: erreur " + std::to_string(code));
}

}  // namespace

std::optional<std::string> CoffreIdentifiants::lire() {
  PCREDENTIALW identifiant = nullptr;
  if (!CredReadW(CIBLE, CRED_TYPE_GENERIC, 0, &identifiant)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return std::nullopt;
    echouer(code);
  }
  // The blob has no terminator, so its size sets the length. The copy must come before CredFree
  // releases the buffer.
  std::string secret(reinterpret_cast<const char*>(identifiant->CredentialBlob), identifiant->CredentialBlobSize);
  CredFree(identifiant);
  // An empty entry reads as no secret at all.
  if (secret.empty()) return std::nullopt;
  return secret;
}

void CoffreIdentifiants::ecrire(const std::string& secret) {
  CREDENTIALW identifiant{};
  identifiant.Type = CRED_TYPE_GENERIC;
  identifiant.TargetName = const_cast<wchar_t*>(CIBLE);
  identifiant.UserName = const_cast<wchar_t*>(COMPTE);
  identifiant.CredentialBlobSize = static_cast<DWORD>(secret.size());
  identifiant.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()));
  // The entry outlasts the logon session and stays on this machine.
  identifiant.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (!CredWriteW(&identifiant, 0)) echouer(GetLastError());
}

void CoffreIdentifiants::effacer() {
  if (CredDeleteW(CIBLE, CRED_TYPE_GENERIC, 0)) return;
  const DWORD code = GetLastError();
  if (code != ERROR_NOT_FOUND) echouer(code);
}

Coffre& coffre_du_systeme() {
  static CoffreIdentifiants systeme;
  return systeme;
}

}  // namespace quillax::coffre
