// Loading the configuration as one task of the worker pool, handed over to
// one waiting thread through a ready flag.
#include <radude/sysml.conf/loading.hpp>

#include <radude/core/fs/path.hpp>

#include <memory>

namespace radude::sysml::conf {
namespace {

// An exception other than a TOML error (out of memory, say) leaves the
// loading code: it becomes an error that names the file it was loading.
toml::FileError exception_while_loading(const std::filesystem::path& path) {
  ::toml::source_region region{};
  region.path = std::make_shared<const std::string>(fs::path_to_utf8(path));
  return toml::FileError{toml::exception_error(std::current_exception(), region), path};
}

}  // namespace

AsyncConfigLoader::AsyncConfigLoader(std::filesystem::path start, const Executor& executor, ConfigSearchPaths search,
                                     bool discover)
    : executor_(executor), start_(std::move(start)), search_(std::move(search)), discover_(discover), result_(Result{}) {
  executor_.silent_async([this] { load(); });
}

AsyncConfigLoader::~AsyncConfigLoader() { block_until_ready(); }

void AsyncConfigLoader::load() {
  // Publishes the outcome however the body is left.
  struct Publish {
    std::atomic<std::uint32_t>& ready;
    ~Publish() {
      ready.exchange(1, std::memory_order_acq_rel);
      ready.notify_one();
    }
  } publish{ready_};

  try {
    if (discover_) {
      result_ = discover_config(start_, search_);
      return;
    }
    auto path = load_config_into(result_->config, start_);
    if (path) {
      result_->path = std::move(*path);
    } else {
      result_ = unexpected(std::move(path).error());
    }
  } catch (...) {
    result_ = unexpected(exception_while_loading(start_));
  }
}

void AsyncConfigLoader::block_until_ready() const {
  if (executor_.is_worker()) {
    executor_.corun_until([this] { return is_ready(); });
    return;
  }
  while (ready_.load(std::memory_order_acquire) == 0) ready_.wait(0, std::memory_order_acquire);
}

LoadResult AsyncConfigLoader::get() {
  block_until_ready();
  return std::move(result_);
}

radude::expected<Result, std::optional<std::string>> AsyncConfigLoader::wait() {
  auto outcome = get();
  if (outcome) return std::move(*outcome);
  const auto& failure = outcome.error();
  if (discover_ && toml::is_not_found(failure.error)) return unexpected(std::optional<std::string>());
  return unexpected(std::optional<std::string>(
      fmt::format("Failed to load config at {}:\n  {}", failure.path.native(), failure.error)));
}

radude::expected<std::optional<Result>, int> AsyncConfigLoader::wait_or_report(int failure_status,
                                                                               OutputTarget output) {
  auto outcome = wait();
  if (outcome) {
    for (const auto& warning : outcome->warnings) output.println("warning: {}", warning);
    return std::optional<Result>(std::move(*outcome));
  }
  if (!outcome.error()) return std::optional<Result>();
  output.print(OutputMessage{*outcome.error(), {}, false});
  return unexpected(failure_status);
}

}  // namespace radude::sysml::conf
