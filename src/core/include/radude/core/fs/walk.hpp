// Breadth-first directory walking.
#pragma once

#include "radude/core/fs/handle.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace radude::fs {

// A non-owning reference to a callable.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: implicit by design
      : context_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* context, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(context))(std::forward<Args>(args)...);
        }) {}

  FunctionRef(R (*function)(Args...)) noexcept  // NOLINT: implicit by design
      : context_(reinterpret_cast<void*>(function)), call_([](void* context, Args... args) -> R {
          return reinterpret_cast<R (*)(Args...)>(context)(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(context_, std::forward<Args>(args)...); }

 private:
  void* context_;
  R (*call_)(void*, Args...);
};

// What the callbacks receive for each entry; names and stat are valid only
// during the call.
struct WalkEntry {
  std::shared_ptr<const Handle> directory;  // the open directory holding the entry
  std::string_view directory_path;          // its full path
  std::string_view name;                    // the entry's leaf name
  std::filesystem::file_type type;          // symlinks are never followed
  const struct ::stat* stat;
};

inline bool enter_every_directory(const WalkEntry&) { return true; }

struct WalkOptions {
  bool recursive = false;
  // Decides whether the walk descends into a directory entry; used only when
  // recursive.
  FunctionRef<bool(const WalkEntry&)> enter_directory = &enter_every_directory;
};

// Reports every entry that is not a directory to on_file. A directory below
// the starting one that cannot be opened is skipped; an error means only
// that the starting directory could not be opened.
Result<void> walk_directory(const std::filesystem::path& root, FunctionRef<void(const WalkEntry&)> on_file,
                            const WalkOptions& options);

}  // namespace radude::fs
