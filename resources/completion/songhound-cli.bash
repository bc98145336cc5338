# bash completion for songhound-cli                        -*- shell-script -*-
# Commands, their options, and names of files and folders for the rest.

_songhound_cli()
{
    local cur prev command i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'find info tag list --help --version' -- "$cur"))
        return
    fi

    # After "--" every word is a name.
    for ((i++; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && return
    done

    local options
    case $command in
        find) options='--no-subfolders --no-cache -0 --folders --exact-accents --help' ;;
        info) options='--help' ;;
        tag)
            case $prev in
                --title|--artist|--album|--year|--comment) return ;;
                --genre) COMPREPLY=($(compgen -W 'none' -- "$cur")); return ;;
            esac
            options='--title --artist --album --year --comment --genre --help'
            ;;
        list)
            if [[ $prev == --out ]]; then
                COMPREPLY=($(compgen -d -- "$cur"))
                return
            fi
            options='--text --html --out --no-subfolders --no-cache --help'
            ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
    # Otherwise nothing here: the shell completes names of files and folders.
} &&
    complete -o default -F _songhound_cli songhound-cli

# ex: filetype=sh
