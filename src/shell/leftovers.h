// What a killed run leaves behind: "<file>.tmp-<pid>" (a write that never
// reached its rename), ".unpack-<pid>-<n>" scratch folders of the archiver,
// and ".unpacked-<pid>-<n>" journals of files unpacked for a moment (the
// files they list go with them).
#pragma once
#include <filesystem>

// Removes such leftovers in folder and its subfolders, down to three levels,
// when the process that made them no longer runs. Links are not followed.
// Meant for the start, before this process made any of its own: a leftover
// bearing this process's id comes from an earlier run (ids are reused, and in
// a fresh container every start may get the same one). Returns how many
// were removed; each is logged.
int RemoveStaleLeftovers(const std::filesystem::path& folder);
