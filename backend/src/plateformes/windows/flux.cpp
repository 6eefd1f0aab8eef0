/*
 * Gives a process started without standard output or error a stream to write to, for the C runtime
 * and the Win32 handle alike.
 */
#include "plateformes/windows/flux.hpp"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

namespace quillax::windows {

namespace {

bool present(DWORD flux) {
  const HANDLE poignee = GetStdHandle(flux);
  return poignee != nullptr && poignee != INVALID_HANDLE_VALUE;
}

void rediriger(std::FILE* flux, DWORD quel, const std::wstring& chemin) {
  std::FILE* ouvert = _wfreopen(chemin.c_str(), L"ab", flux);
  if (!ouvert) ouvert = _wfreopen(L"NUL", L"wb", flux);
  if (!ouvert) return;
  // The C runtime here has no line buffering: unbuffered, no line is lost.
  std::setvbuf(ouvert, nullptr, _IONBF, 0);
  // Code that asks for the Win32 handle then reaches the same file as the C stream.
  SetStdHandle(quel, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(ouvert))));
}

}  // namespace

void remplacer_flux_manquants(const std::function<std::filesystem::path()>& journal) {
  const bool sortie = present(STD_OUTPUT_HANDLE);
  const bool erreurs = present(STD_ERROR_HANDLE);
  if (sortie && erreurs) return;
  std::wstring chemin = L"NUL";
  try {
    // An exception from journal leaves chemin at NUL, and a missing stream then discards its
    // output.
    chemin = journal().wstring();
  } catch (const std::exception&) {
  }
  if (!sortie) rediriger(stdout, STD_OUTPUT_HANDLE, chemin);
  if (!erreurs) rediriger(stderr, STD_ERROR_HANDLE, chemin);
}

}  // namespace quillax::windows
