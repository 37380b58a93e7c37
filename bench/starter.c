/* The floor for starting runs: JOBS processes, each starting its share of
   the runs with clone(CLONE_VM|CLONE_VFORK), signals blocked around it, the
   input from a memfd and the output read to its end; nothing is checked.
   Usage: starter JOBS PROGRAM RUNS, where each line of RUNS is "N FILE". */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

struct plan { const char *program; char *number; int in, out; };
static char stack[1 << 16];

static int become(void *p) {
  struct plan *plan = p;
  char *argv[] = {(char *)plan->program, plan->number, "test-case", NULL};
  sigset_t none;
  sigemptyset(&none);
  dup2(plan->in, 0);
  dup2(plan->out, 1);
  sigprocmask(SIG_SETMASK, &none, NULL);
  execv(plan->program, argv);
  _exit(127);
}

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  int jobs = atoi(argv[1]);
  FILE *list = fopen(argv[3], "r");
  static char numbers[1 << 20][3], *files[1 << 20];
  char file[4096];
  int count = 0, n = 0;
  while (count < (1 << 20) && fscanf(list, "%d %4095s %*s", &n, file) == 2) {
    snprintf(numbers[count], 3, "%d", n);
    files[count++] = strdup(file);
  }
  for (int w = 0; w < jobs; ++w) {
    if (fork() != 0) continue;
    int memfd = memfd_create("input", 0);
    char buffer[65536];
    sigset_t all, old;
    sigfillset(&all);
    for (int i = w; i < count; i += jobs) {
      int f = open(files[i], O_RDONLY);
      ssize_t size = read(f, buffer, sizeof buffer);
      close(f);
      ftruncate(memfd, 0);
      pwrite(memfd, buffer, size > 0 ? (size_t)size : 0, 0);
      lseek(memfd, 0, SEEK_SET);
      int out[2];
      pipe2(out, O_CLOEXEC);
      struct plan plan = {argv[2], numbers[i], memfd, out[1]};
      sigprocmask(SIG_SETMASK, &all, &old);
      pid_t pid = clone(become, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
      sigprocmask(SIG_SETMASK, &old, NULL);
      close(out[1]);
      while (read(out[0], buffer, sizeof buffer) > 0) {
      }
      close(out[0]);
      waitpid(pid, NULL, 0);
    }
    _exit(0);
  }
  while (wait(NULL) > 0) {
  }
  return 0;
}
