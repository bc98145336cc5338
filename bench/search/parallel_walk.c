/* The floor for a walk that reads folders in parallel: THREADS threads take
 * folders from one shared stack, read each with opendir/readdir and push the
 * folders found in it; the entry type from the directory entry (asked of the
 * file system only where the entry does not say), no symbolic links followed,
 * folders whose names begin with "." not entered. Matches nothing: it only
 * counts the entries, so it shows how fast the device gives up the folders.
 *
 *     parallel_walk THREADS FOLDER
 */
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

struct stack {
    char** paths;
    size_t count;
    size_t capacity;
    int busy; /* threads reading a folder: they may still push more */
    pthread_mutex_t lock;
    pthread_cond_t ready;
};

static struct stack work = {NULL, 0, 0, 0, PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER};
static unsigned long entries;

static void push(char* path)
{
    if (work.count == work.capacity) {
        work.capacity = work.capacity ? 2 * work.capacity : 1024;
        work.paths = realloc(work.paths, work.capacity * sizeof *work.paths);
        if (!work.paths) {
            perror("parallel_walk");
            exit(1);
        }
    }
    work.paths[work.count++] = path;
}

/* Reads one folder; returns its subfolders' paths in *found (the caller frees
 * the array) and how many entries it held. */
static unsigned long readFolder(const char* path, char*** found, size_t* foundCount)
{
    unsigned long seen = 0;
    size_t capacity = 0;
    *found = NULL;
    *foundCount = 0;
    DIR* dir = opendir(path);
    if (!dir)
        return 0;
    size_t length = strlen(path);
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        ++seen;
        if (n[0] == '.')
            continue;
        int isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = fstatat(dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir)
            continue;
        size_t nameLength = strlen(n);
        char* child = malloc(length + 1 + nameLength + 1);
        if (!child || (*foundCount == capacity &&
                       !(*found = realloc(*found, (capacity = capacity ? 2 * capacity : 16) * sizeof **found)))) {
            perror("parallel_walk");
            exit(1);
        }
        memcpy(child, path, length);
        child[length] = '/';
        memcpy(child + length + 1, n, nameLength + 1);
        (*found)[(*foundCount)++] = child;
    }
    closedir(dir);
    return seen;
}

static void* reader(void* unused)
{
    (void)unused;
    pthread_mutex_lock(&work.lock);
    for (;;) {
        while (work.count == 0 && work.busy > 0)
            pthread_cond_wait(&work.ready, &work.lock);
        if (work.count == 0)
            break; /* nothing left and nobody can add more */
        char* path = work.paths[--work.count];
        ++work.busy;
        pthread_mutex_unlock(&work.lock);

        char** found;
        size_t foundCount;
        unsigned long seen = readFolder(path, &found, &foundCount);
        free(path);

        pthread_mutex_lock(&work.lock);
        entries += seen;
        /* Pushed in reverse, so the first subfolder is taken first (depth first). */
        for (size_t i = foundCount; i-- > 0;)
            push(found[i]);
        free(found);
        --work.busy;
        pthread_cond_broadcast(&work.ready);
    }
    pthread_cond_broadcast(&work.ready);
    pthread_mutex_unlock(&work.lock);
    return NULL;
}

int main(int argc, char** argv)
{
    int threads = argc == 3 ? atoi(argv[1]) : 0;
    if (threads < 1 || threads > 256) {
        fprintf(stderr, "usage: parallel_walk THREADS FOLDER (THREADS from 1 to 256)\n");
        return 2;
    }
    char* root = strdup(argv[2]);
    size_t rootLength = strlen(root);
    while (rootLength > 1 && root[rootLength - 1] == '/')
        root[--rootLength] = '\0';
    push(root);
    pthread_t* pool = calloc((size_t)threads, sizeof *pool);
    for (int i = 0; i < threads; ++i)
        if (pthread_create(&pool[i], NULL, reader, NULL) != 0) {
            perror("parallel_walk");
            return 1;
        }
    for (int i = 0; i < threads; ++i)
        pthread_join(pool[i], NULL);
    printf("%lu\n", entries);
    return 0;
}
