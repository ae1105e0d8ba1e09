#!/usr/bin/env bash
# Fails when a file of a library includes a header of a library it may not use: each folder
# below may include its own headers and those of the folders listed after it; and when a
# system header (POSIX's) stands outside base/, files/ and app/, the seam a port replaces.
# This is the layering docs/ARCHITECTURE.md describes; tests/, bench/ and fuzz/ may include
# anything.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A May=(
    [base]=""
    [markup]=""
    [text]=""
    [files]="base markup text"
    [editor]="base markup text files"
    [recovery]="base markup text files editor"
    [window]="base markup text files editor"
    [spelling/core]="base markup text files"
    [spelling]="base markup text files editor spelling/core"
    [app]="base markup text files editor recovery window spelling/core spelling"
)

# Which folder each of the project's headers belongs to.
declare -A Home
for Folder in "${!May[@]}"; do
    for Header in "$Folder"/*.h "$Folder"/*.h.in; do
        [ -e "$Header" ] || continue
        Name=$(basename "$Header" .in)
        Home[$Name]=$Folder
    done
done

Failed=0
for Folder in "${!May[@]}"; do
    for File in "$Folder"/*.h "$Folder"/*.cpp; do
        [ -e "$File" ] || continue
        while read -r Included; do
            Owner=${Home[$Included]:-}
            [ -z "$Owner" ] || [ "$Owner" = "$Folder" ] && continue
            if [[ " ${May[$Folder]} " != *" $Owner "* ]]; then
                echo "$File includes $Included of $Owner/, which $Folder/ may not use"
                Failed=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$File")
    done
done
for Folder in markup text editor recovery window spelling spelling/core; do
    for File in "$Folder"/*.h "$Folder"/*.cpp; do
        [ -e "$File" ] || continue
        if grep -nE '^#include <(sys/[a-z]+|unistd|fcntl|dirent|signal|csignal)\.?h?>' "$File"; then
            echo "$File includes a system header, which only base/, files/ and app/ may"
            Failed=1
        fi
    done
done
exit $Failed
