#!/usr/bin/env bash
# Compiles Windows sources with the mingw-w64 cross compiler, syntax only.
#   compilation_windows.sh BACKEND JSON [--inclure FOLDER] SOURCE... [--json SOURCE...]
# Sources are relative to BACKEND and see only its src folder, FOLDER (the
# generated headers) and the system's headers; those after --json also see the
# JSON library found in JSON.
# The posix flavour of the compiler: the win32 one of GCC 12 has no std::thread.
set -u
compilateur=x86_64-w64-mingw32-g++-posix
if ! command -v "$compilateur" >/dev/null 2>&1; then
  echo "$compilateur introuvable: lancez scripts/setup (paquet g++-mingw-w64-x86-64)" >&2
  exit 1
fi
backend=$1
json=$2
shift 2

# The JSON headers alone, without the rest of the Linux include folder.
seul_json=$(mktemp -d)
trap 'rm -rf "$seul_json"' EXIT
ln -s "$json/nlohmann" "$seul_json/nlohmann"

statut=0
options=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "$backend/src")
if [[ ${1:-} == --inclure ]]; then
  options+=(-I "$2")
  shift 2
fi
for source in "$@"; do
  if [[ $source == --json ]]; then
    options+=(-isystem "$seul_json")
    continue
  fi
  echo "$source"
  "$compilateur" "${options[@]}" "$backend/$source" || statut=1
done
exit $statut
