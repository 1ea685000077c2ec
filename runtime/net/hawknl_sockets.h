// The socket table of our HawkNL layer, shared by the files of runtime/net/ only: the calls
// that make sockets register the operating-system socket here and get its id back.
#pragma once

#include "runtime/net/hawknl.h"

// One open socket.
struct NlSocketRecord {
  // The id handed out; NL_INVALID for a free record.
  NLsocket id;
  // The operating-system descriptor.
  int fd;
  // NL_RELIABLE, NL_RELIABLE_PACKETS or NL_UNRELIABLE.
  NLenum type;
};

// Registers an open descriptor of the given type; returns its new id, or NL_INVALID (the
// descriptor is then closed) when the table cannot hold it.
NLsocket nl_register_socket(int fd, NLenum type);
// Copies the record of an open id into *out; false when the id is not open.
bool nl_find_socket(NLsocket socket, NlSocketRecord* out);
// Sets the calling thread's error code.
void nl_set_error(NLenum error);
