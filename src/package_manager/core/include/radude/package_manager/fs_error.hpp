#pragma once
// The package manager's file-system error: one kind per operation, its text a
// first line naming the operation, then the path and the system's error on
// two indented lines.
#include <string>
#include <system_error>

#include "radude/package_manager/error.hpp"

namespace pelmar_core {

enum class FsOp { Canonicalize, MkDir, OpenFile, Metadata, WriteFile, ReadFile, ReadDir, CreateFile, CopyFile, RmDir, RmFile, IsFile, IsDir };

PmError fs_io_error(FsOp op, const std::string& path, std::error_code error);

}  // namespace pelmar_core
