#include "wayland/compte_session.hpp"

#include <pwd.h>
#include <unistd.h>

#include "services/executer.hpp"

namespace quillax::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* UTILISATEUR = "quillax-test";

}  // namespace

CompteSession::CompteSession() {
  if (geteuid() != 0) {
    uid_ = geteuid();
    gid_ = getegid();
    return;
  }
  const passwd* compte = getpwnam(UTILISATEUR);
  if (!compte)
    throw SessionIndisponible(std::string("la session refuse root et l'utilisateur ") + UTILISATEUR +
                              " n'existe pas (scripts/setup le crée)");
  uid_ = compte->pw_uid;
  gid_ = compte->pw_gid;
  // By its full path: the commands after it may have a PATH of their own.
  const auto setpriv = trouver_programme("setpriv");
  if (!setpriv) throw SessionIndisponible("setpriv n'est pas installé (util-linux)");
  lanceur_ = {setpriv->string(), "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--clear-groups",
              "--"};
}

void CompteSession::donner(const fs::path& chemin) const {
  if (lchown(chemin.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown a échoué: " + chemin.string());
  if (fs::is_directory(chemin))
    for (const auto& entree : fs::recursive_directory_iterator(chemin))
      if (lchown(entree.path().c_str(), uid_, gid_) != 0)
        throw std::runtime_error("chown a échoué: " + entree.path().string());
}

fs::path CompteSession::installer(const fs::path& programme, const fs::path& dossier) const {
  fs::create_directories(dossier);
  // Copied beside, then renamed over: the previous test's engine may still be running the
  // old file, which cannot be written while it executes ("Text file busy").
  const auto copier = [&](const fs::path& source) {
    const fs::path cible = dossier / source.filename();
    const fs::path provisoire = dossier / (source.filename().string() + ".nouveau");
    fs::copy_file(source, provisoire, fs::copy_options::overwrite_existing);
    fs::rename(provisoire, cible);
  };
  copier(programme);
  for (const auto& voisin : fs::directory_iterator(programme.parent_path())) {
    const std::string nom = voisin.path().filename().string();
    if (nom.starts_with("libquillax-") && nom.ends_with(".so")) copier(voisin.path());
  }
  donner(dossier);
  return dossier / programme.filename();
}

}  // namespace quillax::test
