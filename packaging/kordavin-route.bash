# bash completion for kordavin-route: its options, and file names where an
# option or the input takes one (PNG files for --png, HTML files for
# --html, every file for the rest). Installed where bash-completion loads
# it on first use: /usr/share/bash-completion/completions/kordavin-route.
_kordavin_route() {
  local cur prev words cword split
  _init_completion -s || return
  case $prev in
    --png)
      _filedir png
      return ;;
    --html)
      _filedir '@(html|htm)'
      return ;;
    -o | --output | -c | --check)
      _filedir
      return ;;
    --size)
      COMPREPLY=($(compgen -W '500 1000 2000 4000' -- "$cur"))
      return ;;
    -h | --help | -V | --version)
      return ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-o --output= -c --check= --png= --heat --html= --size= -q --quiet -h --help -V --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi
  _filedir
}
complete -F _kordavin_route kordavin-route
