/* The floor for a one-thread walk: opendir/readdir over a tree, depth first,
 * the entry type from the directory entry, no symbolic links followed, folders
 * whose names begin with "." not entered. Counts the entries.
 *
 *     readdir_walk FOLDER
 */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long entries;

static void walk(char* path, size_t length)
{
    DIR* dir = opendir(path);
    if (!dir)
        return;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        ++entries;
        if (e->d_type != DT_DIR || n[0] == '.')
            continue;
        size_t nameLength = strlen(n);
        if (length + 1 + nameLength + 1 > 4096)
            continue;
        path[length] = '/';
        memcpy(path + length + 1, n, nameLength + 1);
        walk(path, length + 1 + nameLength);
        path[length] = '\0';
    }
    closedir(dir);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: readdir_walk FOLDER\n");
        return 2;
    }
    static char path[4096];
    strncpy(path, argv[1], sizeof path - 1);
    walk(path, strlen(path));
    printf("%lu\n", entries);
    return 0;
}
