#!/usr/bin/env bash
# Prints what bash completes for `vantelo-export WORD` with the completion file given, loaded as
# bash-completion loads it:  complete.sh COMPLETION_FILE WORD
. /usr/share/bash-completion/bash_completion
. "$1"
COMP_WORDS=(vantelo-export "$2")
COMP_CWORD=1
COMP_LINE="vantelo-export $2"
COMP_POINT=${#COMP_LINE}
_vantelo_export vantelo-export "$2" vantelo-export
echo "${COMPREPLY[*]}"
