#include "radude/core/async/cancel.hpp"
#include "radude/core/async/executors.hpp"
#include "radude/core/async/result.hpp"
#include "radude/core/async/timer_queue.hpp"
#include "radude/core/async/when_all.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace radude::async {
namespace {

result<int> add_later(result<int> a, result<int> b) { co_return co_await a + co_await b; }

result<void> fail_with(std::string text) {
  throw std::runtime_error(text);
  co_return;
}

result<std::thread::id> where(executor_tag, std::shared_ptr<executor>) { co_return std::this_thread::get_id(); }

result<std::thread::id> hop(std::shared_ptr<executor> target) {
  co_await resume_on(target);
  co_return std::this_thread::get_id();
}

TEST(Result, ValuesAndExceptionsTravel) {
  result_promise<int> a, b;
  auto sum = add_later(a.get_result(), b.get_result());
  EXPECT_EQ(sum.status(), result_status::idle);
  a.set_result(2);
  std::thread later([&] { b.set_result(40); });
  EXPECT_EQ(sum.get(), 42);  // blocks until the other thread sets b
  later.join();
  EXPECT_FALSE(sum);
  EXPECT_THROW(sum.get(), empty_result);

  auto failed = fail_with("boom");
  EXPECT_EQ(failed.status(), result_status::exception);
  try {
    failed.get();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  EXPECT_EQ(make_ready_result<int>(5).get(), 5);
  EXPECT_THROW(make_exceptional_result<void>(std::make_exception_ptr(std::logic_error("x"))).get(), std::logic_error);
}

TEST(Result, PromiseMisuseAndBrokenPromises) {
  result<int> orphan;
  {
    result_promise<int> promise;
    orphan = promise.get_result();
    EXPECT_THROW(promise.get_result(), empty_result);
  }
  EXPECT_THROW(orphan.get(), broken_task);

  result_promise<int> promise;
  auto value = promise.get_result();
  promise.set_result(1);
  EXPECT_THROW(promise.set_result(2), empty_result);
  EXPECT_EQ(value.get(), 1);
}

TEST(Executors, StartAndResumeWhereAsked) {
  auto pool = std::make_shared<thread_pool_executor>("pool", 2);
  auto worker = std::make_shared<worker_thread_executor>("worker");
  const auto here = std::this_thread::get_id();
  EXPECT_NE(where({}, pool).get(), here);
  EXPECT_EQ(where({}, std::make_shared<inline_executor>()).get(), here);
  const auto worker_thread = hop(worker).get();
  EXPECT_NE(worker_thread, here);
  EXPECT_EQ(hop(worker).get(), worker_thread);  // one thread
  EXPECT_THROW(resume_on(nullptr), std::invalid_argument);
  EXPECT_THROW(where({}, std::shared_ptr<executor>()), std::invalid_argument);

  EXPECT_EQ(submit(*pool, [] { return 7; }).get(), 7);
  EXPECT_THROW(submit(*pool, []() -> int { throw std::domain_error("no"); }).get(), std::domain_error);
}

TEST(Executors, ShutdownRejectsAndBreaksPendingWork) {
  auto worker = std::make_shared<worker_thread_executor>("worker");
  std::latch started(1), release(1);
  auto blocker = submit(*worker, [&] {
    started.count_down();
    release.wait();
  });
  started.wait();
  auto queued = submit(*worker, [] { return 1; });
  std::thread stopper([&] { worker->shutdown(); });
  while (!worker->shutdown_requested()) std::this_thread::yield();
  release.count_down();
  stopper.join();
  blocker.get();
  EXPECT_THROW(queued.get(), broken_task);
  EXPECT_THROW(worker->post([] {}), executor_shutdown);
  EXPECT_THROW(hop(worker).get(), executor_shutdown);
  EXPECT_THROW(where({}, worker).get(), executor_shutdown);
}

TEST(Executors, CoroutinesDroppedAtShutdownAreResumedWithAnError) {
  auto worker = std::make_shared<worker_thread_executor>("worker");
  std::latch started(1), release(1);
  auto blocker = submit(*worker, [&] {
    started.count_down();
    release.wait();
  });
  started.wait();
  auto hopped = hop(worker);        // queued behind the blocker
  auto started_there = where({}, worker);
  std::thread stopper([&] { worker->shutdown(); });
  while (!worker->shutdown_requested()) std::this_thread::yield();
  release.count_down();
  stopper.join();
  EXPECT_THROW(hopped.get(), broken_task);
  EXPECT_THROW(started_there.get(), broken_task);
}

TEST(Executors, NamesThreads) {
  std::string seen;
  std::latch named(1);
  thread_pool_executor pool("radude-rpc", 1, [&](std::string_view name) {
    seen = name;
    named.count_down();
  });
  named.wait();
  EXPECT_EQ(seen, "radude-rpc");
}

TEST(WhenAll, WaitsForEveryResultWithoutConsumingThem) {
  auto inline_ex = std::make_shared<inline_executor>();
  result_promise<int> a, b;
  std::vector<result<int>> results;
  results.push_back(a.get_result());
  results.push_back(b.get_result());
  auto all = when_all(inline_ex, std::move(results));
  b.set_exception(std::make_exception_ptr(std::runtime_error("b failed")));
  EXPECT_EQ(all.status(), result_status::idle);
  a.set_result(1);
  auto done = all.get();
  EXPECT_EQ(done[0].get(), 1);
  EXPECT_THROW(done[1].get(), std::runtime_error);

  auto pair = when_all(inline_ex, make_ready_result<int>(3), make_ready_result<void>()).get();
  EXPECT_EQ(std::get<0>(pair).get(), 3);
  EXPECT_THROW(when_all(nullptr, std::vector<result<int>>{}).get(), std::invalid_argument);
}

TEST(TimerQueue, OneShotPeriodicDelayAndCancel) {
  auto queue = std::make_shared<timer_queue>(std::chrono::milliseconds(50));
  auto worker = std::make_shared<worker_thread_executor>("worker");
  EXPECT_FALSE(queue->thread_running());

  std::latch fired(1);
  auto once = queue->make_one_shot_timer(std::chrono::milliseconds(5), worker, [&] { fired.count_down(); });
  fired.wait();

  std::atomic<int> ticks = 0;
  std::latch three(3);
  auto periodic = queue->make_timer(std::chrono::milliseconds(1), std::chrono::milliseconds(1), worker, [&] {
    if (++ticks <= 3) three.count_down();
  });
  three.wait();
  periodic.cancel();

  bool never = false;
  {
    auto dropped = queue->make_one_shot_timer(std::chrono::milliseconds(30), worker, [&] { never = true; });
  }  // destroying the timer cancels it
  queue->make_delay_object(std::chrono::milliseconds(60), worker).get();
  EXPECT_FALSE(never);

  // With no timers left the thread exits after the idle time, and comes
  // back on demand.
  while (queue->thread_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue->make_delay_object(std::chrono::milliseconds(1), worker).get();
  EXPECT_THROW(queue->make_delay_object(std::chrono::milliseconds(1), nullptr), std::invalid_argument);
}

TEST(TimerQueue, ShutdownBreaksPendingDelays) {
  auto queue = std::make_shared<timer_queue>();
  auto delayed = queue->make_delay_object(std::chrono::hours(1), std::make_shared<inline_executor>());
  queue.reset();
  EXPECT_THROW(delayed.get(), broken_task);
}

TEST(Cancellation, OneErrorValue) {
  EXPECT_TRUE(is_cancelled(cancelled_error()));
  EXPECT_TRUE(is_cancelled(std::make_error_code(std::errc::operation_canceled)));
  EXPECT_FALSE(is_cancelled(std::make_error_code(std::errc::timed_out)));
  std::stop_source source;
  EXPECT_NO_THROW(throw_if_stopped(source.get_token()));
  source.request_stop();
  try {
    throw_if_stopped(source.get_token());
    FAIL();
  } catch (...) {
    EXPECT_TRUE(is_cancelled(std::current_exception()));
  }
}

}  // namespace
}  // namespace radude::async
