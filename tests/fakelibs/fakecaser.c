/* A wheel library that starts and answers "CALCRHE" with the text of the environment
   variable SOLVO_FAKE_CASER, or, when that is unset, every command with text that is no JSON. */
#include <stdlib.h>
#include <string.h>

static char *copy(const char *text) {
  char *p = malloc(strlen(text) + 1);
  if (p) strcpy(p, text);
  return p;
}

char *caser_startup(const char *folder) {
  (void)folder;
  return copy("OK");
}
char *caser_command(const char *json) {
  const char *reply = getenv("SOLVO_FAKE_CASER");
  if (!reply) return copy("<html>no json here</html>");
  if (strstr(json, "STARTUP")) return copy("{\"RState\":\"OK\"}");
  return copy(reply);
}
void caser_free(char *text) { free(text); }
