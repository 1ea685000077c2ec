// The commands' file-name lookup through the lookup record of the media packs.
#include "runtime/files/media_lookup.h"

#include <algorithm>
#include <cstdint>

#include "runtime/core/rt_string.h"
#include "runtime/files/media_pack.h"

MediaLookup resolve_media_name(RtString* name) {
  const uint32_t room =
      std::max(static_cast<uint32_t>(kMediaPathSize), static_cast<uint32_t>(name->Length()));
  char* buffer = name->Buffer(room);
  if (buffer == nullptr) return MediaLookup::kNoRoom;
  const int found = resolve_media_file(media_packs[1], buffer, buffer);
  name->Recount();
  return found == 1 ? MediaLookup::kFound : MediaLookup::kMissing;
}
