/* Fan libraries that answer every duty point with the text of an environment variable:
   SOLVO_FAKE_EBM for the EBM-Papst entries, SOLVO_FAKE_ZIEHL for FANselect. */
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

int SET_XML_PATH_PC(const char *folder) {
  (void)folder;
  return 0;
}

int GET_CALCULATION_FAN_ALONE_PC(const char *request, char *reply) {
  const char *text = getenv("SOLVO_FAKE_EBM");
  (void)request;
  strncpy(reply, text ? text : "", 3999);
  reply[3999] = '\0';
  return 0;
}

int GET_FAN_CURVE(const char *request, char *reply) {
  (void)request;
  reply[0] = '\0';
  return -1;
}

const char16_t *ZAJsonRequestW(const char16_t *request) {
  static char16_t reply[4096];
  const char *text = getenv("SOLVO_FAKE_ZIEHL");
  size_t i = 0;
  (void)request;
  for (; text && text[i] && i < 4095; ++i) reply[i] = (unsigned char)text[i];
  reply[i] = 0;
  return reply;
}
