/*
 * Runs a program without a shell, feeds it optional input and gathers its output, its errors and
 * its exit code within a time limit. The name is first resolved to an .exe or .com file, then two
 * pipes and an input file are made and listed as the only handles the child inherits. The child
 * starts suspended, is put in a job object and resumed, after which one loop alternates short
 * waits with draining both pipes until it ends or the deadline passes. System handles belong to
 * PoigneeSysteme objects, so an exception on the way closes them.
 */
#include "services/executer.hpp"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <sstream>

#include "plateformes/windows/texte.hpp"
#include "services/ligne_windows.hpp"

namespace quillax {

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

// Longest stretch without checking on the program, as on the other systems.
constexpr DWORD TRANCHE_MS = 20;

class PoigneeSysteme {
 public:
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, CreateJobObjectW with null: both become
  // null here, so ouverte() is one test for either.
  explicit PoigneeSysteme(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~PoigneeSysteme() { fermer(); }
  PoigneeSysteme(const PoigneeSysteme&) = delete;
  PoigneeSysteme& operator=(const PoigneeSysteme&) = delete;
  HANDLE get() const { return h_; }
  bool ouverte() const { return h_ != nullptr; }
  void prendre(HANDLE h) {
    fermer();
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  void fermer() {
    if (h_) CloseHandle(h_);
    // Nulled so that the destructor does not close the same value again after an explicit
    // fermer().
    h_ = nullptr;
  }

 private:
  HANDLE h_;
};

[[noreturn]] void echouer(const std::string& quoi) {
  const DWORD code = GetLastError();
  throw ErreurExecution(quoi + ": erreur " + std::to_string(code));
}

SECURITY_ATTRIBUTES heritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// Our end stays in the engine, the program's end is inherited by it alone.
void ouvrir(PoigneeSysteme& lecture, PoigneeSysteme& ecriture) {
  SECURITY_ATTRIBUTES attributs = heritable();
  HANDLE l = nullptr;
  HANDLE e = nullptr;
  if (!CreatePipe(&l, &e, &attributs, 65536)) echouer("tube impossible");
  lecture.prendre(l);
  ecriture.prendre(e);
  // CreatePipe makes both ends inheritable; the flag is then taken off the reading one.
  SetHandleInformation(l, HANDLE_FLAG_INHERIT, 0);
}

// The bytes in a temporary file that goes when it is closed, read from its start.
void fichier_entree(std::string_view octets, PoigneeSysteme& fichier) {
  wchar_t dossier[MAX_PATH + 1];
  wchar_t nom[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, dossier) || !GetTempFileNameW(dossier, L"qlx", 0, nom)) echouer("entrée impossible");
  SECURITY_ATTRIBUTES attributs = heritable();
  // Deletion waits for the last handle, the program's inherited one included, so executer can
  // close its own while the program still reads.
  fichier.prendre(CreateFileW(nom, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &attributs,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!fichier.ouverte()) echouer("entrée impossible");
  for (std::size_t ecrit = 0; ecrit < octets.size();) {
    DWORD n = 0;
    // WriteFile counts in a DWORD, so the input goes in pieces of at most 1 MiB: 2.5 MiB takes
    // writes of 1, 1 and 0.5 when each is complete. A write of 0 bytes counts as a failure, or the
    // loop would never end.
    const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrit, 1u << 20));
    if (!WriteFile(fichier.get(), octets.data() + ecrit, morceau, &n, nullptr) || n == 0) echouer("entrée impossible");
    ecrit += n;
  }
  // The inherited handle shares this file position: without the rewind the program would start
  // reading at the end.
  SetFilePointer(fichier.get(), 0, nullptr, FILE_BEGIN);
}

void ouvrir_nul(PoigneeSysteme& fichier) {
  SECURITY_ATTRIBUTES attributs = heritable();
  fichier.prendre(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributs, OPEN_EXISTING, 0, nullptr));
  if (!fichier.ouverte()) echouer("entrée impossible");
}

// Takes in what the pipe holds now; false once the program's end is closed.
bool lire_disponible(HANDLE tube, std::string& tampon) {
  for (;;) {
    DWORD disponible = 0;
    // The peek comes first because ReadFile on an empty pipe would block, and the deadline would
    // go unchecked.
    if (!PeekNamedPipe(tube, nullptr, 0, nullptr, &disponible, nullptr)) return false;
    if (disponible == 0) return true;
    const std::size_t avant = tampon.size();
    tampon.resize(avant + disponible);
    DWORD lu = 0;
    if (!ReadFile(tube, tampon.data() + avant, disponible, &lu, nullptr)) {
      tampon.resize(avant);
      return false;
    }
    // Cut back to what was read: with 10 bytes held, 100 announced and 60 read, the size goes 10,
    // 110, 70.
    tampon.resize(avant + lu);
  }
}

// Inherited handles limited to the program's three streams: a program started
// meanwhile by another request thread gets none of them.
class ListeAttributs {
 public:
  explicit ListeAttributs(HANDLE (&poignees)[3]) {
    SIZE_T taille = 0;
    // This call is expected to fail: it only reports the size needed.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &taille);
    memoire_.resize(taille);
    liste_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memoire_.data());
    if (!InitializeProcThreadAttributeList(liste_, 1, 0, &taille)) echouer("lancement impossible");
    // The list keeps a pointer to the array, not a copy, so the caller's array must outlive this
    // object.
    if (!UpdateProcThreadAttribute(liste_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, poignees, sizeof poignees, nullptr,
                                   nullptr)) {
      // The destructor does not run when the constructor throws.
      DeleteProcThreadAttributeList(liste_);
      echouer("lancement impossible");
    }
  }
  ~ListeAttributs() { DeleteProcThreadAttributeList(liste_); }
  ListeAttributs(const ListeAttributs&) = delete;
  ListeAttributs& operator=(const ListeAttributs&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return liste_; }

 private:
  std::vector<char> memoire_;
  LPPROC_THREAD_ATTRIBUTE_LIST liste_;
};

std::string en_secondes(std::chrono::milliseconds duree) {
  std::ostringstream texte;
  texte << static_cast<double>(duree.count()) / 1000.0 << " s";
  return texte.str();
}

// Only programs that run without a shell: a batch file would go through cmd.exe.
bool executable(const fs::path& chemin) {
  std::wstring extension = chemin.extension().wstring();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  std::error_code ignore;
  return (extension == L".exe" || extension == L".com") && fs::is_regular_file(chemin, ignore);
}

}  // namespace

// A bare name such as "outil" becomes "outil.exe" and is looked for along PATH, the first match
// winning; a name with a slash, backslash or colon is taken as a path and tried only there.
std::optional<fs::path> trouver_programme(std::string_view nom) {
  if (nom.empty()) return std::nullopt;
  const fs::path demande(windows::utf16(nom));
  const fs::path avec_extension = demande.has_extension() ? demande : fs::path(demande).concat(L".exe");
  if (nom.find_first_of("/\\:") != std::string_view::npos) {
    if (executable(avec_extension)) return avec_extension;
    return std::nullopt;
  }
  // The current folder is never searched: a program left there must not stand in for a system one.
  const wchar_t* variable = _wgetenv(L"PATH");
  const std::wstring_view chemins = variable ? variable : L"";
  std::size_t debut = 0;
  // With "a;b" the bounds are 0-1, then 2-3, and debut = 4 ends the loop; the last entry needs no
  // semicolon, since npos is brought down to the length.
  while (debut <= chemins.size()) {
    const std::size_t fin = std::min(chemins.find(L';', debut), chemins.size());
    const std::wstring_view dossier = chemins.substr(debut, fin - debut);
    // An empty entry would leave a relative name, resolved against the current folder.
    if (!dossier.empty()) {
      const fs::path candidat = fs::path(dossier) / avec_extension;
      if (executable(candidat)) return candidat;
    }
    debut = fin + 1;
  }
  return std::nullopt;
}

ResultatExecution executer(const std::vector<std::string>& arguments, std::chrono::milliseconds limite,
                           std::optional<std::string_view> entree) {
  if (arguments.empty()) throw ErreurExecution("aucun programme indiqué");
  const auto programme = trouver_programme(arguments.front());
  if (!programme) throw ErreurExecution("programme introuvable");

  PoigneeSysteme sortie;
  PoigneeSysteme sortie_programme;
  PoigneeSysteme erreurs;
  PoigneeSysteme erreurs_programme;
  ouvrir(sortie, sortie_programme);
  ouvrir(erreurs, erreurs_programme);
  PoigneeSysteme fichier;
  if (entree) fichier_entree(*entree, fichier);
  else ouvrir_nul(fichier);

  HANDLE heritees[3] = {fichier.get(), sortie_programme.get(), erreurs_programme.get()};
  const ListeAttributs attributs(heritees);
  STARTUPINFOEXW demarrage{};
  demarrage.StartupInfo.cb = sizeof demarrage;
  demarrage.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  demarrage.StartupInfo.hStdInput = heritees[0];
  demarrage.StartupInfo.hStdOutput = heritees[1];
  demarrage.StartupInfo.hStdError = heritees[2];
  demarrage.lpAttributeList = attributs.get();

  // CreateProcessW may write into the command line, hence a modifiable string; the file to run
  // comes from the resolved path, not from this text.
  std::wstring ligne = windows::utf16(ligne_de_commande_windows(arguments));
  // Suspended until it is in its job, so that a time-out also ends what it starts.
  PROCESS_INFORMATION processus{};
  if (!CreateProcessW(programme->c_str(), ligne.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &demarrage.StartupInfo, &processus))
    echouer("lancement impossible");
  const PoigneeSysteme programme_lance(processus.hProcess);
  const PoigneeSysteme fil(processus.hThread);
  const PoigneeSysteme travail(CreateJobObjectW(nullptr, nullptr));
  // If the job cannot be made or joined the program still runs, but a time-out then ends it alone.
  const bool dans_travail = travail.ouverte() && AssignProcessToJobObject(travail.get(), programme_lance.get());
  ResumeThread(fil.get());
  // As long as the engine held these writing ends, the pipes would not report their end, even with
  // the program gone.
  sortie_programme.fermer();
  erreurs_programme.fermer();
  fichier.fermer();

  ResultatExecution resultat;
  std::pair<PoigneeSysteme*, std::string*> flux[] = {{&sortie, &resultat.sortie}, {&erreurs, &resultat.erreurs}};
  const auto echeance = Horloge::now() + limite;
  for (;;) {
    // Rounded up so that 0.4 ms left waits 1 ms rather than passing for an expired deadline; 50 ms
    // left waits 20.
    const auto reste = std::chrono::ceil<std::chrono::milliseconds>(echeance - Horloge::now());
    const DWORD attente = reste.count() <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(reste.count(), TRANCHE_MS));
    const DWORD etat = WaitForSingleObject(programme_lance.get(), attente);
    // Both pipes are emptied on each turn, or a program filling one would block on its write.
    // Draining after the wait also collects what the program wrote just before it was seen to end.
    for (auto& [tube, tampon] : flux)
      if (tube->ouverte() && !lire_disponible(tube->get(), *tampon)) tube->fermer();
    // Tested before the deadline: a program found ended at the last check gives its result, not a
    // time-out.
    if (etat == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(programme_lance.get(), &code);
      resultat.code = static_cast<int>(code);
      return resultat;
    }
    if (etat == WAIT_FAILED) echouer("attente impossible");
    if (reste.count() <= 0) {
      if (dans_travail) TerminateJobObject(travail.get(), 1);
      else TerminateProcess(programme_lance.get(), 1);
      // Termination is asynchronous: the wait makes sure the program has ended before the
      // exception leaves.
      WaitForSingleObject(programme_lance.get(), INFINITE);
      throw DelaiDepasse("délai de " + en_secondes(limite) + " dépassé");
    }
  }
}

}  // namespace quillax
