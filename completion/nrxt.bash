# Bash completion for nrxt.
#
# Installed as share/bash-completion/completions/nrxt, where the
# bash-completion package loads it the first time nrxt is completed;
# without that package, source this file from ~/.bashrc.  It needs nothing
# but bash itself.
#
# It completes every option and letter, the values of the options that
# take one of a fixed set, file names for the options that take a path and
# for the sources, and the names of the program for --callers=, --uses= and
# -r: those come from an nrxt database, the one that --db names earlier on
# the line, else nrxt.db in the current folder, read with the sqlite3 shell
# where it is installed (nothing is offered otherwise).
#
# The lists below are kept in step with `nrxt --help`: the completion test
# fails when --help names an option or a value missing here.

# The letters; those in _nrxt_letters_valued take their value in the same
# word (-rmain, -Oout).
_nrxt_letters=(-a -a1 -b -c -d -e -f -g -k -m -n -o -r -t1 -t2 -t3 -v -y '-?')
_nrxt_letters_valued=' -c -e -o -r -v '
_nrxt_long=(--input-encoding= --output-encoding= --utf8 --lang= --lenient --real --macro= --keep-going
            --max-depth= --depth= --callers= --uses= --path= --format= --dot= --dot-cluster= --db= --html=
            --lsp --jobs= --help --version)

# The fixed values of an option (its name without the dashes), if any.
_nrxt_fixed_values()
{
    case $1 in
    input-encoding) echo cp932 utf-8 auto ;;
    output-encoding) echo cp932 utf-8 ;;
    lang) echo ja en ;;
    dot-cluster) echo group file none ;;
    format) echo text json ;;
    esac
}

# What a candidate holds before its value, $1 being what the word holds
# there: readline replaces only the part of the word after its last
# character of COMP_WORDBREAKS ("--callers=" is not in it), or from it when
# that is '@' or '$', which it keeps in the word.  Set in _nrxt_before.
_nrxt_cut_before()
{
    local word=${_nrxt_cur##*[$COMP_WORDBREAKS]}
    local cut=${_nrxt_cur:0:${#_nrxt_cur}-${#word}}
    [[ $cut = *[@\$] ]] && cut=${cut%?}
    _nrxt_before=${1#"$cut"}
}

# Adds the candidates "$1$item" for each further argument, $1 being what
# the word holds before the value.
_nrxt_add()
{
    _nrxt_cut_before "$1"
    shift
    COMPREPLY+=("${@/#/"$_nrxt_before"}")
}

# Adds the names in the database that start with $2, as "$1<name>"; with
# $3 = function, the functions only.  A range on the indexed column rather
# than LIKE or GLOB, so that SQLite walks names_by_name from the prefix on
# and no character of the prefix means anything special.  A kernel's
# database holds a few hundred thousand names: sqlite3 puts the word before
# each, and its output is read whole, never through a pipe (that bash
# reads a byte at a time).
_nrxt_add_names()
{
    local db=$_nrxt_db kinds="kind <> 'comment'" out
    [[ $3 = function ]] && kinds="kind = 'function'"
    [[ -f $db ]] && type -P sqlite3 > /dev/null || return 0
    [[ $db = /* ]] || db=./$db   # never taken for an option or a URI
    _nrxt_cut_before "$1"
    local q="'${2//\'/\'\'}'" b="'${_nrxt_before//\'/\'\'}'"
    out=$(sqlite3 -readonly -batch -noheader -init /dev/null "$db" \
        "SELECT $b || name FROM (SELECT DISTINCT name FROM names
         WHERE name >= $q AND name < $q || char(1114111) AND $kinds ORDER BY name);" 2> /dev/null)
    [[ -n $out ]] && mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY <<< "$out"
    return 0
}

# Files (or with -d, folders) whose names start with $2, as "$1<file>"; a
# folder ends with '/' and takes no blank after it.
_nrxt_add_files()
{
    local before=$1 value=$2 kind=${3:--f} f
    local -a found=()
    while IFS= read -r f; do
        [[ -d $f ]] && { f+=/; compopt -o nospace 2> /dev/null; }
        found+=("$f")
    done < <(compgen "$kind" -- "$value")
    _nrxt_add "$before" "${found[@]}"
}

# The value of long option $1 (without dashes) starting with $3, the word
# holding $2 before it.
_nrxt_add_value()
{
    local name=$1 before=$2 value=$3 v
    local -a values=()
    case $name in
    dot | db) _nrxt_add_files "$before" "$value" ;;
    html) _nrxt_add_files "$before" "$value" -d ;;
    callers | uses) _nrxt_add_names "$before" "$value" ;;
    *)
        for v in $(_nrxt_fixed_values "$name"); do
            [[ $v = "$value"* ]] && values+=("$v")
        done
        _nrxt_add "$before" "${values[@]}" ;;
    esac
}

# A word that starts with one dash: a letter, maybe with its value, the
# letter taken in either case.
_nrxt_add_letter()
{
    local cur=$1 typed=${1:1:1} value=${1:2} letter o
    letter=-${typed,}
    local -a values=()
    case $letter in
    -r) _nrxt_add_names "${cur:0:2}" "$value" function ;;
    -o | -e) _nrxt_add_files "${cur:0:2}" "$value" ;;
    esac
    [[ ${#COMPREPLY[@]} -gt 0 || ($letter = -[roe] && -n $value) ]] && return 0
    # The letters that the word begins, in the case typed.
    for o in "${_nrxt_letters[@]}"; do
        [[ $o = "$letter$value"* ]] && values+=("-$typed${o:2}")
    done
    [[ ${#values[@]} -eq 1 && $_nrxt_letters_valued = *" $letter "* ]] && compopt -o nospace 2> /dev/null
    _nrxt_add "" "${values[@]}"
}

_nrxt()
{
    COMPREPLY=()
    # The words as typed up to the cursor: COMP_WORDS splits "--lang=en"
    # at the '=', so the line is read again.
    local line=${COMP_LINE:0:COMP_POINT} w o prev=
    local -a words
    IFS=$' \t\n' read -ra words <<< "$line"
    _nrxt_cur=
    [[ $line = *[[:space:]] ]] || { _nrxt_cur=${words[-1]}; unset 'words[-1]'; }
    [[ ${#words[@]} -gt 1 ]] && prev=${words[-1]}

    # The database that --db names before this word, else nrxt.db here.
    _nrxt_db=nrxt.db
    for ((o = 1; o < ${#words[@]}; o++)); do
        w=${words[o]}
        case $w in
        --db=*) _nrxt_db=${w#--db=} ;;
        --db) ((o + 1 < ${#words[@]})) && _nrxt_db=${words[o + 1]} ;;
        esac
    done
    [[ $_nrxt_db = '~/'* ]] && _nrxt_db=$HOME/${_nrxt_db:2}   # as the shell will

    local cur=$_nrxt_cur
    # The value of "--name value", written with a blank.
    if [[ $prev = --* && " ${_nrxt_long[*]} " = *" $prev= "* ]]; then
        _nrxt_add_value "${prev:2}" "" "$cur"
        return 0
    fi
    case $cur in
    --*=*)
        o=${cur%%=*}
        _nrxt_add_value "${o:2}" "$o=" "${cur#*=}" ;;
    --*)
        for o in "${_nrxt_long[@]}"; do
            [[ $o = "$cur"* ]] && COMPREPLY+=("$o")
        done
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} = *= ]] && compopt -o nospace 2> /dev/null ;;
    -) COMPREPLY=("${_nrxt_letters[@]}" "${_nrxt_long[@]}") ;;
    -*) _nrxt_add_letter "$cur" ;;
    [@+]*) _nrxt_add_files "${cur:0:1}" "${cur:1}" ;;
    *) _nrxt_add_files "" "$cur" ;;
    esac
    return 0
}
complete -F _nrxt nrxt
