/* A wheel library that starts but answers every command with text that is no JSON. */
#include <stdlib.h>
#include <string.h>

static char *copy(const char *text) {
  char *p = malloc(strlen(text) + 1);
  if (p) strcpy(p, text);
  return p;
}

char *caser_startup(const char *folder) { (void)folder; return copy("OK"); }
char *caser_command(const char *json) { (void)json; return copy("<html>no json here</html>"); }
void caser_free(char *text) { free(text); }
