// The file-name lookup of the commands: a name the program gives becomes, in its own string, a
// path that can be read, through the lookup record of the media packs (media_packs[1]). The
// lookup itself, and what it does to the record, is resolve_media_file in media_pack.h.
#pragma once

class RtString;

// What resolve_media_name made of a name.
enum class MediaLookup {
  // The string holds a readable path: the name itself or the file unpacked from the pack.
  kFound,
  // Nothing of that name. The string holds the name as it was given, or the empty text where
  // the lookup searched the pack and found no entry or could not write the unpacked file.
  kMissing,
  // The string could not be given the room the result needs: no lookup, the string unchanged.
  kNoRoom,
};

// Looks the text of *name up and leaves the result in *name. The string first gets room for
// kMediaPathSize characters or its own length, whichever is more, so that either result fits.
MediaLookup resolve_media_name(RtString* name);
