#!/usr/bin/env bash
# The Debian package as a user gets it, never installed into this machine: made by CPack
# from the build tree, unpacked into a temporary root, its quillax started there must find
# the engine beside it, start it, and take it along when it ends.
#   paquet_test.sh BUILD_DIR MODULE...    MODULE: the file of each module the engine opens
set -euo pipefail
construction=$1
shift
modules=("$@")
tmp=$(mktemp -d)
application=""
moteur=""
nettoyer() {
  for pid in $application $moteur; do
    if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  done
  rm -rf "$tmp"
}
trap nettoyer EXIT
echec() { echo "ÉCHEC: $*" >&2; [[ -f $tmp/donnees/app.log ]] && cat "$tmp/donnees/app.log" >&2; exit 1; }

cpack --config "$construction/CPackConfig.cmake" -B "$tmp/paquet" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; echec "cpack"; }
paquets=("$tmp"/paquet/quillax_*.deb)
[[ ${#paquets[@]} -eq 1 && -f ${paquets[0]} ]] || echec "un seul .deb attendu"
deb=${paquets[0]}

controle=$(dpkg-deb -f "$deb")
grep -q '^Package: quillax$' <<<"$controle" || echec "nom du paquet"
grep -q '^Depends: .*libqt6widgets6' <<<"$controle" || echec "dépendances calculées: $controle"
grep -q '^Depends: .*qt6-qpa-plugins' <<<"$controle" || echec "le greffon X11 de Qt"

racine="$tmp/racine"
dpkg-deb -x "$deb" "$racine"
for f in usr/bin/quillax usr/lib/quillax/quillax usr/lib/quillax/quillax-backend usr/lib/quillax/libquillax-app.so \
         usr/lib/quillax/libquillax-images.so usr/share/applications/quillax.desktop \
         usr/share/icons/hicolor/48x48/apps/quillax.png usr/share/icons/hicolor/256x256/apps/quillax.png; do
  [[ -e $racine/$f ]] || echec "absent du paquet: $f"
done
# Every module the engine opens only when it needs it (a missing one shows at the first image
# work, or under Wayland): beside the engine, its libraries found, its entry point there.
[[ ${#modules[@]} -ge 2 ]] || echec "modules du moteur attendus en arguments"
for module in "${modules[@]}"; do
  chemin=$racine/usr/lib/quillax/$module
  [[ -f $chemin ]] || echec "module absent du paquet: $module"
  if ldd "$chemin" | grep -q 'not found'; then echec "bibliothèques introuvables pour $module: $(ldd "$chemin")"; fi
  nom=${module#libquillax-}
  nm -D --defined-only "$chemin" | grep -q " quillax_table_${nom%.so}$" || echec "module sans point d'entrée: $module"
done
grep -q '^Depends: .*libwayland-client0' <<<"$controle" || echec "dépendances du module Wayland: $controle"
[[ $(readlink "$racine/usr/bin/quillax") == ../lib/quillax/quillax ]] || echec "lien relatif vers l'exécutable"
desktop-file-validate "$racine/usr/share/applications/quillax.desktop" || echec "entrée de bureau invalide"
grep -q '^Exec=quillax zone$' "$racine/usr/share/applications/quillax.desktop" || echec "action zone du bureau"

"$racine/usr/bin/quillax" --help | grep -q 'plein \[--ecran N\]' || echec "--help"
statut=0
"$racine/usr/bin/quillax" bidule 2>"$tmp/erreur" || statut=$?
[[ $statut -eq 2 ]] || echec "une action inconnue finit avec le statut 2, pas $statut"
grep -q 'action inconnue' "$tmp/erreur" || echec "message d'une action inconnue"

mkdir -p "$tmp/maison" "$tmp/donnees"
env -u QUILLAX_BACKEND HOME="$tmp/maison" QUILLAX_DONNEES="$tmp/donnees" QT_QPA_PLATFORM=offscreen \
  "$racine/usr/bin/quillax" >"$tmp/sortie.log" 2>&1 &
application=$!

for _ in $(seq 1 80); do
  moteur=$(pgrep -P "$application" || true)
  if [[ -n $moteur ]] && grep -q '"GET /api/autorisations" 200' "$tmp/donnees/app.log" 2>/dev/null; then break; fi
  sleep 0.25
done
[[ -n $moteur ]] && grep -q '"GET /api/autorisations" 200' "$tmp/donnees/app.log" || echec "aucun moteur démarré par l'application du paquet"
[[ $(readlink "/proc/$moteur/exe") == "$racine/usr/lib/quillax/quillax-backend" ]] || echec "moteur pris ailleurs: $(readlink "/proc/$moteur/exe")"

kill -TERM "$application"
wait "$application" || true
application=""
for _ in $(seq 1 40); do
  kill -0 "$moteur" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$moteur" 2>/dev/null; then echec "le moteur survit à l'application"; fi
echo "paquet: $(basename "$deb") $(du -h "$deb" | cut -f1)"
