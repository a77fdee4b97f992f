# Bash completion for vantelo-export: the sets, the options, and files and folders where
# they are asked for.
_vantelo_export() {
  local cur prev words cword
  _init_completion -s || return

  case $prev in
    --background-source)
      _filedir
      return
      ;;
    --preview)
      _filedir png
      return
      ;;
    --background)
      COMPREPLY=($(compgen -W 'white black' -- "$cur"))
      return
      ;;
    --ios-sizes)
      COMPREPLY=($(compgen -W 'single all' -- "$cur"))
      return
      ;;
    --sizes | --padding)
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'text json' -- "$cur"))
      return
      ;;
    --into | --android | --ios | --web)
      _filedir -d
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--quiet --sizes --background --background-source --preview
      --padding --trim --ios-sizes --format --into --android --ios --web --dry-run --force
      --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi

  # Which argument this is, options and their values left out.
  local i arg=0 takes_value=0
  for ((i = 1; i < cword; i++)); do
    if ((takes_value)); then
      takes_value=0
      continue
    fi
    case ${words[i]} in
      --sizes | --background | --background-source | --preview | --padding | --format | --into | \
        --android | --ios | --web) takes_value=1 ;;
      -*) ;;
      *) ((arg++)) ;;
    esac
  done
  # check and restore take one folder.
  if [[ $arg -ge 1 && (${words[1]} == check || ${words[1]} == restore) ]]; then
    ((arg == 1)) && _filedir -d
    return
  fi
  case $arg in
    0) COMPREPLY=($(compgen -W 'icons launch all ios android web desktop everything build check restore' -- "$cur")) ;;
    1) _filedir ;;
    2) _filedir -d ;;
  esac
} && complete -F _vantelo_export vantelo-export
