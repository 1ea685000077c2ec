// External shared libraries: the tables of library handles and names that the library lookup
// searches, the lookup itself (dlsym) and the exit handler that closes the libraries.
//
// Nothing in the engine adds entries; the tables exist for programs that load libraries, and
// without entries every lookup fails.
#pragma once

#include "runtime/core/grow_array.h"
#include "runtime/core/rt_string.h"

// Handles returned by the system's dynamic loader (growth 128, first allocation 512).
extern GrowArray<void*>& library_handles;
// The libraries' names in lower case, parallel to the handles (entry i names handle i).
extern GrowArray<RtString>& library_names;

// Builds both tables empty and registers destroy_external_libraries as their exit handler
// (atexit). Later calls do nothing.
void init_external_libraries();
// Exit handler: dlclose of every handle in use, then both tables emptied and freed.
void destroy_external_libraries();

// function := the address of the function in the library of that name, or null. The library
// name is lower-cased in place (the caller's string changes) and looked up in library_names;
// a failed lookup prints "Failed to load: <library>" (no line feed) when debug output is on.
void resolve_library_function(RtString& library, const RtString& function_name, void*& function);
