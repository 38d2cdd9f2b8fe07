// The project file (*.snv): whole-file save and load of the project record.
#pragma once
#include "core/room.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sonvela {

class TMaterialBase;

// Writes the project atomically (writeFileAtomic: a temporary file beside the target, then a
// rename) and marks it saved. On failure, running out of memory included, throws EWriteError
// naming the file; the old file stays intact and the record keeps its unsaved mark. The
// record's FFileName is left to the caller.
void saveProject(TRoom& room, const std::filesystem::path& path);

// Reads a project into a fresh record and returns it only when the whole file was read,
// with FFileName set to `path` and the saved mark on. A failure throws EReadError: naming
// the byte offset for a bad record, naming the file for one that cannot be opened, is
// larger than MaxFileSize or needs more memory than there is. The caller's current project
// and `base` are untouched then. Entries naming materials the base lacks add them to
// `base` (only on success).
//
// The optional block of extras after the surface list (core/project_extras.h) never fails
// the read: a damaged block or record is left out, and a warning in Russian for the user is
// appended to `warnings` (callers that show the project to someone pass it and show them).
std::unique_ptr<TRoom> loadProject(const std::filesystem::path& path, TMaterialBase& base,
                                   std::vector<std::string>* warnings = nullptr);

// The same on bytes already in memory.
std::unique_ptr<TRoom> loadProjectFromBytes(std::span<const std::uint8_t> bytes, TMaterialBase& base,
                                            std::vector<std::string>* warnings = nullptr);
Bytes saveProjectToBytes(TRoom& room);

} // namespace sonvela
