/* Starts one program and reports, on stdout, when it started, its pid, and how it ended with
   the kernel's accounting for it (wait4). It is tiny on purpose: the kernel carries the
   launcher's peak RSS over into the child's ru_maxrss across exec (with fork and with vfork
   alike), so a large launcher such as a Python interpreter would set a floor under the
   figure being measured. Both this and bench/run read CLOCK_MONOTONIC, so their stamps can
   be compared directly.

   launch PROGRAM [ARG...]
     start NS
     pid PID
     end NS STATUS MAXRSS_KB MINFLT MAJFLT UTIME_US STIME_US
   STATUS is the exit code, or minus the signal that ended the program. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char** argv)
{
    posix_spawn_file_actions_t actions;
    pid_t pid;
    int status, error;
    long long start, end;
    struct rusage usage;

    if (argc < 2) {
        fprintf(stderr, "usage: launch PROGRAM [ARG...]\n");
        return 2;
    }
    /* The program's own stdout must not mix with these reports. */
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    start = Now();
    error = posix_spawn(&pid, argv[1], &actions, NULL, argv + 1, environ);
    if (error) {
        fprintf(stderr, "launch: cannot start %s (error %d)\n", argv[1], error);
        return 2;
    }
    printf("start %lld\npid %d\n", start, (int)pid);
    fflush(stdout);

    if (wait4(pid, &status, 0, &usage) != pid) {
        perror("launch: wait4");
        return 2;
    }
    end = Now();
    printf("end %lld %d %ld %ld %ld %lld %lld\n", end, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status),
           usage.ru_maxrss, usage.ru_minflt, usage.ru_majflt,
           usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec,
           usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec);
    return 0;
}
