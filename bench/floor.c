/* The floor for start-up cost: the least a static program can do to read six
   ints and write one word. */
#include <stdio.h>

int main(void) {
  int left, top, width, height, x, y;
  if (scanf("%d %d %d %d %d %d", &left, &top, &width, &height, &x, &y) != 6 || width <= 0 ||
      height <= 0) {
    fputs("ERROR", stdout);
    return 0;
  }
  fputs(x >= left && x - left <= width && y >= top && y - top <= height ? "INSIDE" : "OUTSIDE",
        stdout);
  return 0;
}
