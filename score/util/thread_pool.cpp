#include "score/util/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>

namespace locate_score {

namespace {

// The most CPUs an affinity is asked for in, past the 1024 of a cpu_set_t.
constexpr std::size_t kMostCpus = std::size_t{1} << 16;

struct FreeCpuSet {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

}  // namespace

std::size_t UsableCpus() {
  // A set too small for the kernel's count of CPUs is refused with EINVAL.
  for (std::size_t cpus = 1024; cpus <= kMostCpus; cpus *= 2) {
    const std::unique_ptr<cpu_set_t, FreeCpuSet> set(CPU_ALLOC(cpus));
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    if (sched_getaffinity(0, size, set.get()) == 0) {
      return static_cast<std::size_t>(std::max(1, CPU_COUNT_S(size, set.get())));
    }
    if (errno != EINVAL) break;
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

// One call of ForEach: its turns, taken in order by the threads at it.
struct ThreadPool::Job {
  Job(std::size_t count, const std::function<void(std::size_t turn)>& each) : turns(count), turn(each) {}

  std::size_t turns;
  const std::function<void(std::size_t turn)>& turn;
  std::atomic<std::size_t> next{0};
  std::size_t seats = 0;   // workers it may still take, under the pool's lock
  std::size_t inside = 0;  // workers at its turns now, under the pool's lock
  std::mutex failedLock;
  std::exception_ptr failed;  // the first throw; the turns left are then not taken

  void TakeTurns() {
    try {
      for (std::size_t k = next.fetch_add(1); k < turns; k = next.fetch_add(1)) turn(k);
    } catch (...) {
      next.store(turns);
      const std::scoped_lock held(failedLock);
      if (!failed) failed = std::current_exception();
    }
  }
};

ThreadPool::ThreadPool(std::size_t threads) : threads_(std::max<std::size_t>(1, threads)) {}

ThreadPool::~ThreadPool() {
  {
    const std::scoped_lock held(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  workers_.clear();
}

void ThreadPool::ForEach(std::size_t turns, std::size_t most, const std::function<void(std::size_t turn)>& turn) {
  if (turns == 0) return;
  Job job{turns, turn};
  const std::size_t at = std::min({most, turns, threads_});
  const bool shared = at > 1 && Offer(job, at - 1);
  job.TakeTurns();
  if (shared) {
    std::unique_lock held(lock_);
    std::erase(waiting_, &job);
    changed_.wait(held, [&] { return job.inside == 0; });
  }
  if (job.failed) std::rethrow_exception(job.failed);
}

// Gives `job` up to `helpers` seats for workers, starting those the pool
// lacks; false when it has none to give.
bool ThreadPool::Offer(Job& job, std::size_t helpers) {
  {
    const std::scoped_lock held(lock_);
    StartWorkers(helpers);
    if (workers_.empty()) return false;
    job.seats = helpers;
    waiting_.push_back(&job);
  }
  changed_.notify_all();
  return true;
}

// Starts workers, while the pool has room, until it has `wanted`. Called
// under the lock.
void ThreadPool::StartWorkers(std::size_t wanted) {
  while (workers_.size() < std::min(wanted, threads_ - 1) && !refused_) {
    try {
      workers_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      refused_ = true;
    }
  }
}

// A worker's life: a seat at the oldest job waiting, its turns, and again,
// until the pool ends.
void ThreadPool::Serve() {
  std::unique_lock held(lock_);
  for (;;) {
    changed_.wait(held, [&] { return ending_ || !waiting_.empty(); });
    if (ending_) return;
    Job& job = *waiting_.front();
    if (--job.seats == 0) waiting_.erase(waiting_.begin());
    ++job.inside;
    held.unlock();
    job.TakeTurns();
    held.lock();
    if (--job.inside == 0) changed_.notify_all();
  }
}

}  // namespace locate_score
