// Scene files: one object made of several model files, each drawn with textures of its own.
//
// Layout: settings-file text (";" comments, "[section]" lines, "key = value" lines, sections
// and keys found without regard to case) whose first four bytes are ";QMW":
//   [textures]  count = N, then 1 = image file .. N = image file
//   [objects]   count = M, then 1 = model file .. M = model file, and per object i the texture
//               numbers "ita" and "itb" (counted from 1)
// File names are relative to the scene file's folder. Numbers are read with strtod and
// truncated toward zero; a missing key reads as 0. The file is only read.
//
// Limits of this reader: at most kMaxSceneEntries textures and as many models (texture numbers
// are bound as sprite slots, which stop there); a path longer than kScenePathSize - 1
// characters, or an entry whose key is missing, names no file.
#pragma once

#include <cstdint>

struct ObjectSlot;

// Largest number of texture entries and of model entries of one scene.
constexpr int32_t kMaxSceneEntries = 65536;
// Room of the path buffers, terminator included.
constexpr int32_t kScenePathSize = 1024;

// Fills the slot (emptied by the caller) from the scene file at path, a path that needs no
// further lookup: the images as GL textures, the models as meshes with their texture numbers
// (from 0), both flags 1. given_name, the name the program gave, supplies the folder of the
// entries. Returns 1, also when the file cannot be read (the slot then holds nothing).
int load_scene_file(const char* path, const char* given_name, ObjectSlot& slot);
