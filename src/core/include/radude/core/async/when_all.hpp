// Waiting for several results together.
#pragma once

#include "radude/core/async/result.hpp"

#include <tuple>
#include <vector>

namespace radude::async {

namespace detail {
inline void require_resume_executor(const std::shared_ptr<executor>& resume) {
  if (!resume) throw std::invalid_argument("when_all - resume executor is null.");
}
}  // namespace detail

// Completes, on the resume executor, once every result has its outcome; the
// results come back unconsumed, so each failure stays with its own result.
template <class T>
result<std::vector<result<T>>> when_all(std::shared_ptr<executor> resume, std::vector<result<T>> results) {
  detail::require_resume_executor(resume);
  for (const auto& each : results) co_await each.resolve();
  co_await resume_on(resume);
  co_return std::move(results);
}

template <class... Ts>
result<std::tuple<result<Ts>...>> when_all(std::shared_ptr<executor> resume, result<Ts>... results) {
  detail::require_resume_executor(resume);
  (co_await results.resolve(), ...);
  co_await resume_on(resume);
  co_return std::tuple<result<Ts>...>(std::move(results)...);
}

}  // namespace radude::async
