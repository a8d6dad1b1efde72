#include "radude/package_manager/fs_error.hpp"

#include <fmt/format.h>

namespace pelmar_core {

namespace {
struct OpText {
    const char* kind;
    const char* first_line;
};
OpText op_text(FsOp op) {
    switch (op) {
    case FsOp::Canonicalize: return {"Canonicalize", "failed to canonicalize path"};
    case FsOp::MkDir: return {"MkDir", "failed to create directory"};
    case FsOp::OpenFile: return {"OpenFile", "failed to open file"};
    case FsOp::Metadata: return {"Metadata", "failed to get metadata for"};
    case FsOp::WriteFile: return {"WriteFile", "failed to write file"};
    case FsOp::ReadFile: return {"ReadFile", "failed to read file"};
    case FsOp::ReadDir: return {"ReadDir", "failed to read directory"};
    case FsOp::CreateFile: return {"CreateFile", "failed to create file"};
    case FsOp::CopyFile: return {"CopyFile", "failed to copy file"};
    case FsOp::RmDir: return {"RmDir", "failed to remove directory"};
    case FsOp::RmFile: return {"RmFile", "failed to remove file"};
    case FsOp::IsFile: return {"IsFile", "failed to check whether path is a file"};
    case FsOp::IsDir: return {"IsDir", "failed to check whether path is a directory"};
    }
    return {"Io", "file system error"};
}
}  // namespace

PmError fs_io_error(FsOp op, const std::string& path, std::error_code error) {
    auto [kind, first] = op_text(op);
    PmError e(std::string("FsIoError::") + kind, fmt::format("{}\n  `{}`:\n  {}", first, path, error.message()));
    e.with("path", path);
    return e;
}

}  // namespace pelmar_core
