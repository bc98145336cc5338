# fish completion for songhound-cli

set -l commands find info tag list
complete -c songhound-cli -f -n "not __fish_seen_subcommand_from $commands" -a find -d 'Print the paths of the MP3 files whose names hold a text'
complete -c songhound-cli -f -n "not __fish_seen_subcommand_from $commands" -a info -d 'Print the file information and ID3v1 tag of songs'
complete -c songhound-cli -f -n "not __fish_seen_subcommand_from $commands" -a tag -d 'Change fields of the ID3v1 tag of a song'
complete -c songhound-cli -f -n "not __fish_seen_subcommand_from $commands" -a list -d 'Write a text or HTML list of the songs under folders'
complete -c songhound-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'Print the version and exit'
complete -c songhound-cli -s h -l help -d 'Print the help and exit'

complete -c songhound-cli -n '__fish_seen_subcommand_from find' -l no-subfolders -d 'Search each folder itself, not its sub-folders'
complete -c songhound-cli -n '__fish_seen_subcommand_from find' -l no-cache -d 'Read every folder again'
complete -c songhound-cli -n '__fish_seen_subcommand_from find' -s 0 -d 'End each path with a NUL byte'
complete -c songhound-cli -n '__fish_seen_subcommand_from find' -l folders -d 'Also match the names of the folders below each folder'
complete -c songhound-cli -n '__fish_seen_subcommand_from find' -l exact-accents -d 'Match accented letters only as typed'

complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l title -d 'The title'
complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l artist -d 'The artist'
complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l album -d 'The album'
complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l year -d 'The year'
complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l comment -d 'The comment'
complete -c songhound-cli -n '__fish_seen_subcommand_from tag' -x -l genre -a none -d 'The genre: a number, a name or none'

complete -c songhound-cli -n '__fish_seen_subcommand_from list' -l text -d 'Write a text list'
complete -c songhound-cli -n '__fish_seen_subcommand_from list' -l html -d 'Write an HTML list'
complete -c songhound-cli -n '__fish_seen_subcommand_from list' -r -l out -a '(__fish_complete_directories)' -d 'Write the list into this folder'
complete -c songhound-cli -n '__fish_seen_subcommand_from list' -l no-subfolders -d 'List each folder itself, not its sub-folders'
complete -c songhound-cli -n '__fish_seen_subcommand_from list' -l no-cache -d 'Read every folder again'
