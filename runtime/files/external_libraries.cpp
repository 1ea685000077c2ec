// The external-library tables, their construction and exit handler, and the function lookup.
#include "runtime/files/external_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "runtime/core/engine_link.h"
#include "runtime/core/static_slot.h"

namespace {

// The exported references below alias the objects of these two slots; the built flag of
// handles_slot is what every function here checks before touching either table.
StaticSlot<GrowArray<void*>> handles_slot;
StaticSlot<GrowArray<RtString>> names_slot;

}  // namespace

GrowArray<void*>& library_handles = handles_slot.object;
GrowArray<RtString>& library_names = names_slot.object;

void init_external_libraries() {
  // Only handles_slot carries the exit handler, so one registration covers both tables.
  if (handles_slot.built) return;
  // The engine's growth steps, 128 and a first allocation of 512, are GrowArray's own.
  names_slot.Construct();
  handles_slot.ConstructOnce(destroy_external_libraries);
}

void destroy_external_libraries() {
  if (!handles_slot.built) return;
  // Only the first used entries are closed, and null handles are skipped before dlclose.
  for (int32_t i = 0; i < library_handles.used; ++i) {
    if (library_handles[i] != nullptr) dlclose(library_handles[i]);
  }
  library_handles.Release();
  library_names.Release();
  handles_slot.Destroy();
  names_slot.Destroy();
}

void resolve_library_function(RtString& library, const RtString& function_name, void*& function) {
  function = nullptr;
  // Only the bytes 'A' to 'Z' change, so a name such as "GL.SO" is searched as "gl.so".
  for (int32_t i = 0; i < library.Length(); ++i) {
    const unsigned char c = library.CharAt(static_cast<uint32_t>(i));
    if (c >= 'A' && c <= 'Z') library.SetCharAt(static_cast<uint32_t>(i), c + ('a' - 'A'));
  }
  void* handle = nullptr;
  if (handles_slot.built) {
    // With 3 names and 2 handles, only the first 2 names are compared, so no entry is read past
    // either table's end.
    const int32_t count =
        library_names.used < library_handles.used ? library_names.used : library_handles.used;
    for (int32_t i = 0; i < count; ++i) {
      if (library_names[i].Length() == library.Length() &&
          std::strcmp(library_names[i].CStr(), library.CStr()) == 0) {
        handle = library_handles[i];
        break;
      }
    }
  }
  // A matching name whose handle is null fails like a missing name.
  if (handle != nullptr) {
    function = dlsym(handle, function_name.CStr());
    return;
  }
  if (debug_output != 0) std::printf("Failed to load: %s", library.CStr());
}
