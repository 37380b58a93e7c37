// The threads a run shares its work out to: made once, as many as its jobs.
#ifndef SCORE_UTIL_THREAD_POOL_H
#define SCORE_UTIL_THREAD_POOL_H

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace locate_score {

// The CPUs this process may run on (its affinity, as taskset and Slurm set
// it), at least 1.
[[nodiscard]] std::size_t UsableCpus();

class ThreadPool {
 public:
  // A pool of `threads` (at least 1) working at once, a caller of ForEach
  // among them: the others are workers, each started the first time work
  // wants it and kept until the pool ends.
  explicit ThreadPool(std::size_t threads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ThreadPool(ThreadPool&&) = delete;
  ThreadPool& operator=(ThreadPool&&) = delete;
  ~ThreadPool();

  // How many threads of the pool work at once, the caller among them.
  [[nodiscard]] std::size_t Threads() const { return threads_; }

  // Calls `turn` for each of 0 to `turns` on this thread and up to `most - 1`
  // free workers, each taking the next turn left; a turn may call ForEach
  // again. A worker the system will not start (under a process limit, say)
  // leaves its turns to the others. What a turn throws is thrown here once
  // every thread has left the turns, those not yet taken left undone.
  void ForEach(std::size_t turns, std::size_t most, const std::function<void(std::size_t turn)>& turn);

 private:
  struct Job;

  bool Offer(Job& job, std::size_t helpers);
  void StartWorkers(std::size_t wanted);
  void Serve();

  std::size_t threads_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Job*> waiting_;  // jobs that take more workers, oldest first
  bool ending_ = false;
  bool refused_ = false;  // the system would not start a worker: none is asked for again
  std::vector<std::jthread> workers_;
};

}  // namespace locate_score

#endif  // SCORE_UTIL_THREAD_POOL_H
